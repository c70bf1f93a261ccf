#pragma once

// What the next start of the program does on the current program folder before its first window:
// it connects the data module anew (dropping the connections this process holds), recovers the
// journals and removes what killed runs left, in the program folder and in the project folders.
// False when that start would stop there (a database that does not open).
[[nodiscard]] bool runStartupCleanup();
