#include "workspace/fieldtext.h"

#include "platform/raizecontrols.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVariant>

#include <limits>

namespace {
const QString lineFeed = QStringLiteral("\n");
const QString crLf = QStringLiteral("\r\n");

// A field remembers the value it was loaded with and what it showed then: as long as it shows the
// same, the save stores the loaded value unchanged. An edit or memo does not show every value
// exactly (a memo turns no-break spaces and line separators into plain ones), and a value that the
// bidder did not touch must not change by a load and a save.
const char* const loadedValue = "loadedValue";
const char* const loadedShown = "loadedShown";

void rememberLoaded(QObject* field, const QString& value, const QString& shown) {
    field->setProperty(loadedValue, value);
    field->setProperty(loadedShown, shown);
}

QString unlessChanged(const QObject* field, const QString& shown) {
    const QVariant loaded = field->property(loadedValue);
    return loaded.isValid() && field->property(loadedShown).toString() == shown ? loaded.toString() : shown;
}

// A memo's text as the bidder sees it: its lines joined by CR LF, every other character kept.
QString memoText(const QPlainTextEdit* memo) {
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, crLf);
    text.replace(QChar::LineSeparator, crLf);
    return text;
}
} // namespace

std::optional<QString> readFieldText(QObject* component, const QString& classString) {
    if (classString == InputKind::Edit) {
        if (auto* edit = qobject_cast<QLineEdit*>(component))
            return unlessChanged(edit, edit->text());
    } else if (classString == InputKind::Memo) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(component))
            return unlessChanged(memo, memoText(memo));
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
            // The default length limit (32,767 characters) would cut a longer stored value.
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->setText(text);
            rememberLoaded(edit, text, edit->text());
            return true;
        }
    } else if (classString == InputKind::Memo) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(component)) {
            QString lines = text;
            memo->setPlainText(lines.replace(crLf, lineFeed));
            rememberLoaded(memo, text, memoText(memo));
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
