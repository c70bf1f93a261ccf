#pragma once

#include <QDialog>

class QLabel;
class TPanel;
class TscGPButton;

// The settings window: shows the application name and offers the version update notice and the check tool.
class TfrmSoftSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSoftSet(QWidget* owner = nullptr);

    TPanel* pnl1;
    TPanel* pnl2;
    QLabel* lblMainName;
    TscGPButton* btnXMXX;
    TscGPButton* scGPButton1;
    TscGPButton* btn2;

    void FormCreate();
    void FormShow();
    void btnXMXXClick();
    void scGPButton1Click();
    void btn2Click();

protected:
    void showEvent(QShowEvent* event) override;
};
