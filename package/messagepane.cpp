/*
 * Appends text to a message pane, one block per line, in red for failures, then scrolls it into
 * view.
 */
#include "package/messagepane.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

void appendPaneLine(QTextEdit* pane, const QString& text, bool failure) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QTextCharFormat format;
    if (failure)
        format.setForeground(QColor(255, 0, 0));
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    // The first line in an empty pane goes into its existing block, so no blank line leads the
    // pane.
    bool startsPane = pane->document()->isEmpty();
    for (const QString& line : text.split(lineBreak)) {
        if (!startsPane)
            cursor.insertBlock(QTextBlockFormat(), format);
        startsPane = false;
        cursor.insertText(line, format);
    }
    pane->ensureCursorVisible();
}
