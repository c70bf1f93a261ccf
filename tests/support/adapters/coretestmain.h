#pragma once

#include "tests/support/adapters/testprocess.h"

#include <QCoreApplication>
#include <QTest>

// Test entry point for the suites of the adapters: a core application only, as these suites link
// no window library (the suites above use tests/support/platform/testmain.h).
#define VELMORANT_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv) {                                                                        \
        prepareTestProcess();                                                                                \
        QCoreApplication app(argc, argv);                                                                    \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
