// Operations of the main window that the file lists, the review-item links, the bid document import,
// the seal-and-link dialog and the generate operation fill in. Until then they do nothing beyond
// the refusal that the missing viewer control calls for.

#include "workspace/frmmain.h"

void TfrmMain::LoadZBFJList() {}
void TfrmMain::LoadTBFJList() {}
void TfrmMain::btn4Click() {}
void TfrmMain::btn3Click() {}
void TfrmMain::cxgrdbtblvw1CellDblClick() {}
void TfrmMain::btn1Click() {}
void TfrmMain::btn11Click() {}
void TfrmMain::btn10Click() {}
void TfrmMain::cxgrdbtblvwGrid4DBTableView1CellDblClick() {}

void TfrmMain::LoadSigList() {}
void TfrmMain::btn6Click() {}
void TfrmMain::btn7Click() {}
void TfrmMain::btn8Click() {}
void TfrmMain::cxgrdbtblvwGrid1DBTableView1DblClick() {}

void TfrmMain::btn5Click() {
    if (!viewerInstalled())
        return;
}

int TfrmMain::DocToPDF(const QString&, const QString&, QString&) {
    return 0;
}

void TfrmMain::btnQZClick() {}

void TfrmMain::btnscClick() {
    if (!viewerInstalled())
        return;
}

void TfrmMain::btnSCWJClick() {}
