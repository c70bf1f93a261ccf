#pragma once

// Removes what killed runs left in the project folders (Project\ at any depth): the parts of copies
// (FileBeside) and the work folders (PrivateFolder), each by its shape, as itself (not through a link),
// when it belongs to this user and no live run holds it. Never a file whose name a tFile row carries,
// nothing while the rows cannot be read, and never the program's other entries (journals), which
// are left to the code that made them. For the start; best effort.
void removeRunPartsInProjects();
