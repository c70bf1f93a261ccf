/*
 * Defines the category: info and above are on, debug messages need a logging rule.
 */
#include "adapters/debugoutput.h"

Q_LOGGING_CATEGORY(lcDebugOutput, "velmorant.debug", QtInfoMsg)
