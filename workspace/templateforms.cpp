#include "workspace/templateforms.h"

#include "platform/components.h"

#include <QLayout>

void ClearScrollBox(TcxScrollBox*) {}
void CreateXMXXControls(QWidget*, bool, TcxScrollBox*) {}
void CreateKBYLBControls(QWidget*, TcxScrollBox*) {}
void LoadZBSourceInfo(QWidget*) {}
void LoadKBYLB(QWidget*) {}
void SaveKBYLB(QWidget*) {}
void SavePrjSourceInfo(QWidget*) {}
void ComboBox1Select(QWidget*, QComboBox*) {}
bool EditOnKeyPress(QKeyEvent*) { return false; }
