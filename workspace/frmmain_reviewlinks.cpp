// The main window's review-item list and its page links.

#include "workspace/frmmain.h"

void TfrmMain::LoadSigList() {}
void TfrmMain::btn6Click() {}
void TfrmMain::btn7Click() {}
void TfrmMain::btn8Click() {}
void TfrmMain::cxgrdbtblvwGrid1DBTableView1DblClick() {}
