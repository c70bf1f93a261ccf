// The rules that act while the bidder types or chooses in the template forms.

#include "adapters/apperror.h"
#include "store/datamodule.h"
#include "workspace/fieldtext.h"
#include "workspace/templateforms.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The owner's control of that name; none when no component has it. A component that is no control
// is an error in the rule's table.
QWidget* FindCtrl(QWidget* owner, const QString& name) {
    QObject* component = owner->findChild<QObject*>(name);
    if (!component)
        return nullptr;
    auto* control = qobject_cast<QWidget*>(component);
    if (!control)
        throw AppError(QStringLiteral("无效的类型转换"));
    return control;
}

} // namespace

void ComboBox1Select(QWidget* owner, QComboBox* sender) {
    const QString comboName = sender->objectName();
    const QString chosen = sender->currentText();
    TQuery& rule = DM->qry1;
    rule.close();
    rule.open(
        QStringLiteral("select ControlName,ControlType,ConnectValue from tBaseInfoMode where ConnectNode=?"),
        {comboName});
    if (rule.eof())
        return;
    const QString controlName = rule.asText(QStringLiteral("ControlName"));
    const QString controlType = rule.asText(QStringLiteral("ControlType"));
    const QString connectValue = rule.asText(QStringLiteral("ConnectValue"));
    if (controlName.isEmpty())
        return;
    QWidget* control = FindCtrl(owner, controlName);
    if (!control)
        return;
    if (controlType != InputKind::Memo && controlType != InputKind::Edit)
        return;
    const bool editable = chosen == connectValue;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->clear();
        edit->setReadOnly(!editable);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->clear();
        memo->setReadOnly(!editable);
    }
}

bool EditOnKeyPress(QKeyEvent* key) {
    const QString text = key->text();
    // Keys that type no character (Delete, arrows) and shortcuts (control characters) pass.
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c == QChar(8) || c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return false;
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return false;
    return true;
}
