#pragma once

#include <QDialog>

// The project list window.
class TfrmPrjInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrjInfo(QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
