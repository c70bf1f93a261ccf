#include "tests/support/adapters/testprocess.h"

#include <cstdlib>

void prepareTestProcess() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program's start-up makes the character type UTF-8 (zip member names rely on it); every
    // suite runs so, whatever locale the shell that started it names.
    ::setenv("LC_ALL", "C.UTF-8", 1);
}
