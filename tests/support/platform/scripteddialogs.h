#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Answers from queues filled beforehand; records what was shown. An empty queue answers with the
// default button and cancels file dialogs.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString text;
        QString caption;
        MsgIcon icon;
        MsgButtons buttons;
        MsgResult defaultButton;
    };

    void setNextAnswer(MsgResult answer) { m_answers.append(answer); }
    void setNextFileName(const QString& name) { m_fileNames.append(name); }

    MsgResult message(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons, MsgResult defaultButton) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& folder) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suggestedName) override;

    // Like a real box or file dialog, each answer then comes out of an event loop of its own, which
    // handles the events and queued calls pending meanwhile.
    bool nestedLoop = false;
    // Runs as each box shows, before it answers: what a test observes while the operation waits.
    std::function<void(const QString& text)> onMessage;

    QList<Shown> shown;
    QStringList fileDialogTitles;
    QStringList fileDialogFilters;
    QStringList texts() const;
    void clear() {
        shown.clear();
        m_answers.clear();
        m_fileNames.clear();
        fileDialogTitles.clear();
        fileDialogFilters.clear();
        nestedLoop = false;
        onMessage = nullptr;
    }

private:
    void runNestedLoop() const;
    QList<MsgResult> m_answers;
    QStringList m_fileNames;
};
