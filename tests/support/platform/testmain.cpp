/*
 * On first call installs one scripted dialogs object as the program's dialogs; every call returns
 * it.
 */
#include "tests/support/platform/testmain.h"

ScriptedDialogs& scriptedDialogs() {
    static ScriptedDialogs* dialogs = [] {
        auto owned = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* raw = owned.get();
        Dialogs::install(std::move(owned));
        return raw;
    }();
    return *dialogs;
}
