/*
 * Each scripted dialog records what would be shown, optionally spins a short nested event loop,
 * then takes the next queued answer.
 */
#include "tests/support/platform/scripteddialogs.h"

#include <QEventLoop>

MsgResult ScriptedDialogs::message(QWidget*, const QString& text, const QString& caption, MsgIcon icon,
                                   MsgButtons buttons, MsgResult defaultButton) {
    shown.append({text, caption, icon, buttons, defaultButton});
    // Runs before the nested loop and before the answer, so a test sees the state while the
    // operation waits.
    if (onMessage)
        onMessage(text);
    runNestedLoop();
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultButton;
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& title, const QString& filter, const QString&) {
    fileDialogTitles.append(title);
    fileDialogFilters.append(filter);
    runNestedLoop();
    // Open and save dialogs draw from one shared name queue, in call order.
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& title, const QString& filter, const QString&) {
    fileDialogTitles.append(title);
    fileDialogFilters.append(filter);
    runNestedLoop();
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

void ScriptedDialogs::runNestedLoop() const {
    if (!nestedLoop)
        return;
    QEventLoop loop;
    // The quit is queued behind the events already pending, so the loop handles those and then
    // returns.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const auto& s : shown)
        list.append(s.text);
    return list;
}
