#include "workspace/fieldtext.h"

#include "platform/raizecontrols.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
const QString lineFeed = QStringLiteral("\n");
const QString crLf = QStringLiteral("\r\n");
} // namespace

std::optional<QString> readFieldText(QObject* component, const QString& classString) {
    if (classString == InputKind::Edit) {
        if (auto* edit = qobject_cast<QLineEdit*>(component))
            return edit->text();
    } else if (classString == InputKind::Memo) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(component))
            return memo->toPlainText().replace(lineFeed, crLf);
    } else if (classString == InputKind::ComboBox) {
        if (auto* combo = qobject_cast<QComboBox*>(component))
            return combo->currentIndex() < 0 ? QString() : combo->currentText();
    } else if (classString == InputKind::DateTimeEdit) {
        if (auto* field = qobject_cast<TRzDateTimeEdit*>(component))
            return field->Text();
    }
    return std::nullopt;
}

bool writeFieldText(QObject* component, const QString& classString, const QString& text) {
    if (classString == InputKind::Edit) {
        if (auto* edit = qobject_cast<QLineEdit*>(component)) {
            edit->setText(text);
            return true;
        }
    } else if (classString == InputKind::Memo) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(component)) {
            QString lines = text;
            memo->setPlainText(lines.replace(crLf, lineFeed));
            return true;
        }
    } else if (classString == InputKind::ComboBox) {
        if (auto* combo = qobject_cast<QComboBox*>(component)) {
            combo->setCurrentIndex(
                text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
            return true;
        }
    } else if (classString == InputKind::DateTimeEdit) {
        if (auto* field = qobject_cast<TRzDateTimeEdit*>(component)) {
            field->setText(text);
            return true;
        }
    }
    return false;
}
