#pragma once

#include <QString>
#include <QWidget>
#include <memory>

enum class MsgIcon { None, Information, Error };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Every message box and file dialog of the program goes through this service, so tests can answer
// them beforehand instead of clicking on real dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MsgResult message(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                              MsgButtons buttons, MsgResult defaultButton) = 0;
    // An empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder = {}) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& suggestedName = {}) = 0;

    static Dialogs& instance();
    // Replaces the service (tests install a scripted one); returns the previous one.
    static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> dialogs);
};

// Shortcuts for the program's usual boxes.
void showInfo(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
bool confirmOkCancel(QWidget* parent, const QString& text, MsgResult defaultButton,
                     const QString& caption = QStringLiteral("提示"));

// The real dialogs.
class QtDialogs : public Dialogs {
public:
    MsgResult message(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons, MsgResult defaultButton) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suggestedName) override;
};
