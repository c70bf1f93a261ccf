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

void forgetLoaded(QObject* field) {
    field->setProperty(loadedValue, QVariant());
    field->setProperty(loadedShown, QVariant());
}

// A combo box or date-time field that cannot show its stored value (an item not in the list, a date
// or time in another format) shows nothing. The stored value is kept until the bidder makes a
// choice, and then for good: an empty item chosen, or a date picked and cleared again, stores the
// empty text.
void keepLoadedUntilChosen(QComboBox* combo) {
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { forgetLoaded(combo); });
}
void keepLoadedUntilChosen(TRzDateTimeEdit* field) {
    QObject::connect(field, &TRzDateTimeEdit::shownTextChanged, field, [field] {
        if (field->property(loadedShown).toString() != field->Text())
            forgetLoaded(field);
    });
}

QString comboText(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentText();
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
            return unlessChanged(combo, comboText(combo));
    } else if (classString == InputKind::DateTimeEdit) {
        if (auto* field = qobject_cast<TRzDateTimeEdit*>(component))
            return unlessChanged(field, field->Text());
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
            rememberLoaded(combo, text, comboText(combo));
            keepLoadedUntilChosen(combo);
            return true;
        }
    } else if (classString == InputKind::DateTimeEdit) {
        if (auto* field = qobject_cast<TRzDateTimeEdit*>(component)) {
            field->setText(text);
            rememberLoaded(field, text, field->Text());
            keepLoadedUntilChosen(field);
            return true;
        }
    }
    return false;
}
