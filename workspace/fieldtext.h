#pragma once

// The input kinds of the template forms, named by their class strings, and how a field's text is
// read and shown by kind.

#include <QString>
#include <optional>

class QObject;

namespace InputKind {
inline const QString Edit = QStringLiteral("TRZEdit");
inline const QString ComboBox = QStringLiteral("TRZComboBox");
inline const QString Memo = QStringLiteral("TRZMemo");
inline const QString DateTimeEdit = QStringLiteral("TRZDateTimeEdit");
} // namespace InputKind

// The text a field shows, as the saves store it: a memo's lines joined by CR LF, a combo box's chosen
// item (empty when none), a date-time field's text in its display format. Nothing when the class
// string names no input kind or the component is not of that kind.
std::optional<QString> readFieldText(QObject* component, const QString& classString);

// Shows a stored text in the field: edits and memos take it as it is, a combo box selects the item
// of that text (none when no item has it), a date-time field reads it in its display format.
// Returns false when the component is not of the kind the class string names.
bool writeFieldText(QObject* component, const QString& classString, const QString& text);
