#include "platform/dialogs.h"

#include "platform/chinesefilecolumns.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> service;
    return service;
}

// The first chosen file, or empty when the dialog was cancelled. The dialog's own list (not a
// desktop's native dialog, which speaks the desktop's language) shows kinds and times in Chinese.
QString runFileDialog(QFileDialog& dialog) {
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QMessageBox::StandardButton toStandard(MsgResult r) {
    switch (r) {
    case MsgResult::Ok:
        return QMessageBox::Ok;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}
} // namespace

Dialogs& Dialogs::instance() {
    if (!current())
        current() = std::make_unique<QtDialogs>();
    return *current();
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> dialogs) {
    auto previous = std::move(current());
    current() = std::move(dialogs);
    return previous;
}

void showInfo(QWidget* parent, const QString& text, const QString& caption) {
    Dialogs::instance().message(parent, text, caption, MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
}

bool confirmOkCancel(QWidget* parent, const QString& text, MsgResult defaultButton, const QString& caption) {
    return Dialogs::instance().message(parent, text, caption, MsgIcon::Information, MsgButtons::OkCancel,
                                       defaultButton) == MsgResult::Ok;
}

MsgResult QtDialogs::message(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                             MsgButtons buttons, MsgResult defaultButton) {
    QMessageBox box(parent);
    // An empty title would be replaced by the program's name on the screen: a blank keeps it empty.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
    box.setText(text);
    box.setIcon(icon == MsgIcon::None          ? QMessageBox::NoIcon
                : icon == MsgIcon::Information ? QMessageBox::Information
                                               : QMessageBox::Critical);
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    box.setDefaultButton(toStandard(defaultButton));
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                const QString& folder) {
    // Filters show their labels only; a pattern that takes every case of an extension is long.
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                const QString& suggestedName) {
    // The program's save dialogs replace an existing file without asking.
    QFileDialog dialog(parent, title, suggestedName, filter);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return runFileDialog(dialog);
}
