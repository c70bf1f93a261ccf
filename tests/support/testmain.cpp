/*
 * Gives tests one scripted dialog set, installed on first use, and prepares the process
 * environment.
 */
#include "tests/support/testmain.h"

#include <cstdlib>

ScriptedDialogs& scriptedDialogs() {
    // Built and installed on the first call only; ownership moves to Dialogs and the raw pointer
    // is kept.
    static ScriptedDialogs* dialogs = [] {
        auto owned = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* raw = owned.get();
        Dialogs::install(std::move(owned));
        return raw;
    }();
    return *dialogs;
}

// The final 0 keeps any value already set in the environment.
void prepareTestProcess() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C.UTF-8", 0);
}
