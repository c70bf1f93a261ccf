// The main window's tender file and bid attachment lists.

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
