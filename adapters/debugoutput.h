#pragma once

#include <QLoggingCategory>

// Stand-in for the debugger output: a logging category, off unless enabled through QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcDebugOutput)
