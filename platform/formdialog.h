#pragma once

#include <QDialog>

// A dialog with the show event of the program's forms: FormShow runs each time the program shows the
// dialog, not when the window system shows it again (after it was minimised, for instance).
class TFormDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    virtual void FormShow() = 0;
    void showEvent(QShowEvent* event) override;
};
