// The main window's opener of the seal-and-link dialog.

#include "workspace/frmmain.h"

void TfrmMain::btnQZClick() {}
