/*
 * Replaces the data module, then removes leftovers and run parts unless connecting requested
 * termination.
 */
#include "tests/support/store/startupcleanup.h"

#include "platform/application.h"
#include "store/datamodule.h"
#include "store/leftovers.h"
#include "store/runparts.h"

bool runStartupCleanup() {
    delete DM;
    DM = nullptr;
    // Cleared first, so only a request raised while connecting stops the clean-up.
    Application::resetTerminateRequest();
    DM = new TDM;
    if (Application::terminateRequested())
        return false;
    Leftovers::removeAll();
    removeRunPartsInProjects();
    return true;
}
