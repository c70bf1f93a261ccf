#pragma once

#include <QDateTime>
#include <memory>

class HeldFolder;

// The folder an import unpacks into: in the program folder, named by the time the import starts
// (importFolderName), or by a later second when a folder of that name is there (another copy's
// import of the same second). Held while the import runs, so that the clean-ups of killed unpacks
// leave it, and removed with everything in it at its end. Null when no such folder can be made.
std::unique_ptr<HeldFolder> makeUnpackFolder(const QDateTime& start);
