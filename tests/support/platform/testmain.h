#pragma once

#include "tests/support/adapters/testprocess.h"
#include "tests/support/platform/scripteddialogs.h"

#include "platform/application.h"

#include <QTest>

// Test entry point: the program's own application object (with its error handler) and scripted
// dialogs, so no test ever waits on a real message box.
ScriptedDialogs& scriptedDialogs();

#define VELMORANT_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv) {                                                                        \
        prepareTestProcess();                                                                                \
        Application app(argc, argv);                                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        scriptedDialogs();                                                                                   \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
