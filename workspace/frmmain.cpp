#include "workspace/frmmain.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* owner) : QWidget(owner) { setObjectName(QStringLiteral("frmMain")); }
