#pragma once

#include <QString>

// What an unpack that was killed leaves in the program folder: the folder of an import (named by the
// date and time the import started) and a project folder that holds nothing but an unpacked tender
// (ZBFile\) and that no row of the working database names. Only folders of these two shapes are
// ever removed, and none while the rows cannot be read.
namespace Leftovers {

// Removes every such leftover; for the start and before an import or a creation, while none runs.
// Best effort: what cannot be removed stays for the next time.
void removeAll();

// Before a creation unpacks into Project\<project>\ZBFile\: removes that folder when no row names
// the project, so that the creation starts from an empty folder. False when the rows cannot be read
// or the folder cannot be removed.
[[nodiscard]] bool clearTenderFolder(const QString& project);

} // namespace Leftovers
