#pragma once

// What the next start of the program does on the current program folder before its first window:
// it connects the data module anew (dropping the connections this process holds) and removes what
// killed runs left. False when that start would stop there (a database that does not open).
[[nodiscard]] bool runStartupCleanup();
