#pragma once

#include "store/datamodule.h"

#include <QString>

// What killed runs leave in the program folder: the journals of file changes (filechanges.h), the
// folder of an import (named by the date and time the import started) and a project folder that
// holds nothing but an unpacked tender (ZBFile\) and that no row of the working database names.
// Only these are ever removed, and nothing while the rows cannot be read.
namespace Leftovers {

// Recovers the journals and removes every other such leftover; for the start and before an import,
// while none runs. Best effort: what cannot be removed stays for the next time (logged).
void removeAll();

// Whether a row of any project table carries the project's name (in any normal form).
[[nodiscard]] Lookup projectNamed(const QString& project);

} // namespace Leftovers
