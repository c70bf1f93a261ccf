// The main window's import of the bid document.

#include "workspace/frmmain.h"

void TfrmMain::btn5Click() {
    if (!viewerInstalled())
        return;
}

int TfrmMain::DocToPDF(const QString&, const QString&, QString&) { return 0; }
