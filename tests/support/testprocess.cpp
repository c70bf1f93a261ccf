/*
 * Selects the offscreen platform and a UTF-8 C locale, keeping values already set.
 */
#include "tests/support/testprocess.h"

#include <cstdlib>

void prepareTestProcess() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C.UTF-8", 0);
}
