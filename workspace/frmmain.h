#pragma once

#include <QWidget>

// The bid workspace: the program's main window.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);
};

extern TfrmMain* frmMain;
