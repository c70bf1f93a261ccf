// The main window's generate operations.

#include "workspace/frmmain.h"

void TfrmMain::btnscClick() {
    if (!viewerInstalled())
        return;
}

void TfrmMain::btnSCWJClick() {}
