// Loads and saves of the template forms' values.

#include "adapters/apperror.h"
#include "adapters/texttrim.h"
#include "platform/dialogs.h"
#include "store/datamodule.h"
#include "store/transaction.h"
#include "workspace/categorymatch.h"
#include "workspace/componentlookup.h"
#include "workspace/fieldtext.h"
#include "workspace/templateforms.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

namespace {

const QString selectBidOpeningRows = QStringLiteral("select * from tOpenBidSet where PrjName=?");

// One field of a save: where its value goes and how to read it.
struct FieldEntry {
    QString nodeName;
    QString caption;
    QString fieldName;
    QString classString;
    int iType = 0;
};

// Opens the rows of a load or a save in qryrun. A failed read is logged with its statement and why
// it failed: the caller must not go on as if the project had no rows.
bool readRows(const QString& failure, const QString& sql, const SqlParams& params) {
    try {
        DM->qryrun.open(sql, params);
        return true;
    } catch (const AppError& e) {
        DM->qryrun.close();
        DM->WriteLog(failure + e.message() + QStringLiteral("；") + describeStatement(sql, params));
        return false;
    }
}

void setReadOnly(QObject* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setReadOnly(true);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        memo->setReadOnly(true);
}

bool DeletePrjSourceInfo() {
    return DM->ExcSQL(QStringLiteral("delete from tPrjSourceInfo where PrjName=?"), {sCurPrjName});
}

// Adds the fields the project-information save stores to entries; false when a read failed (logged).
bool prjSourceInfoEntries(const QString& failure, QList<FieldEntry>& entries) {
    TQuery& rows = DM->qryrun;
    if (!readRows(failure, QStringLiteral("select * from tBaseInfoMode  order by rowid desc"), {}))
        return false;
    for (; !rows.eof(); rows.next())
        if (IsCategoryMatch(rows.asText(QStringLiteral("Category")), sCurTypeIndex))
            entries.append(
                {rows.asText(QStringLiteral("NodeName")), rows.asText(QStringLiteral("ControlCaption")),
                 rows.asText(QStringLiteral("ControlName")), rows.asText(QStringLiteral("ControlType")), 0});
    if (!readRows(failure, selectBidOpeningRows, {sCurPrjName}))
        return false;
    for (; !rows.eof(); rows.next())
        entries.append(
            {rows.asText(QStringLiteral("NodeName")), rows.asText(QStringLiteral("ControlCaption")),
             rows.asText(QStringLiteral("ControlName")), rows.asText(QStringLiteral("ControlType")), 1});
    return true;
}

} // namespace

bool LoadZBSourceInfo(QWidget* owner) {
    if (!readRows(QStringLiteral("项目信息读取失败："),
                  QStringLiteral("select * from tZBSourceInfo where PrjName=?"), {sCurPrjName}))
        return false;
    const ComponentIndex fields(owner);
    for (TQuery& rows = DM->qryrun; !rows.eof(); rows.next()) {
        QObject* field = fields.find(rows.asText(QStringLiteral("NodeName")));
        if (!field)
            continue;
        const QString& kind =
            rows.asInteger(QStringLiteral("ControlType")) == 1 ? InputKind::Memo : InputKind::Edit;
        if (writeFieldText(field, kind, rows.asText(QStringLiteral("NodeData"))))
            setReadOnly(field);
    }
    return true;
}

bool LoadKBYLB(QWidget* owner) {
    if (!readRows(QStringLiteral("开标一览表读取失败："), selectBidOpeningRows, {sCurPrjName}))
        return false;
    const ComponentIndex fields(owner);
    for (TQuery& rows = DM->qryrun; !rows.eof(); rows.next()) {
        if (QObject* field = fields.find(rows.asText(QStringLiteral("ControlName"))))
            writeFieldText(field, rows.asText(QStringLiteral("ControlType")),
                           rows.asText(QStringLiteral("NodeData")));
    }
    return true;
}

bool SaveKBYLB(QWidget* owner) {
    const QString failure = QStringLiteral("开标一览表保存失败：");
    // The read, every update and the commit are one save: when one fails, nothing is stored and the
    // caller is told. A failed read would otherwise pass for a project without rows.
    Transaction batch(DM->baseDb());
    if (!batch.begin()) {
        DM->WriteLog(failure + batch.error());
        return false;
    }
    if (!readRows(failure, selectBidOpeningRows, {sCurPrjName}))
        return false;
    struct Update {
        QString text;
        QString nodeName;
    };
    QList<Update> updates;
    const ComponentIndex fields(owner);
    for (TQuery& rows = DM->qryrun; !rows.eof(); rows.next()) {
        QObject* field = fields.find(rows.asText(QStringLiteral("ControlName")));
        if (!field)
            continue;
        if (const auto text = readFieldText(field, rows.asText(QStringLiteral("ControlType"))))
            updates.append({*text, rows.asText(QStringLiteral("NodeName"))});
    }
    if (updates.isEmpty())
        return true;
    for (const Update& update : updates) {
        // A refused update (another program holds the database, the disk is full) is logged with its
        // statement by the data module; the ones after it would only wait for the same lock.
        if (!DM->ExcSQL(QStringLiteral("update tOpenBidSet set NodeData=? where PrjName=? and NodeName=?"),
                        {update.text, sCurPrjName, update.nodeName})) {
            batch.rollback();
            DM->WriteLog(failure + QStringLiteral("更新未能执行，已全部撤销"));
            return false;
        }
    }
    if (batch.commit())
        return true;
    DM->WriteLog(failure + batch.error());
    return false;
}

bool SavePrjSourceInfo(QWidget* owner) {
    const QString failure = QStringLiteral("项目基本信息保存失败：");
    // All or nothing: a failed step (the delete, a read, an insert, the commit) leaves the project's
    // earlier rows in place.
    Transaction batch(DM->baseDb());
    if (!batch.begin()) {
        DM->WriteLog(failure + batch.error());
        return false;
    }
    if (!DeletePrjSourceInfo())
        return false;
    QList<FieldEntry> entries;
    if (!prjSourceInfoEntries(failure, entries))
        return false;
    const ComponentIndex fields(owner);
    for (const FieldEntry& entry : entries) {
        QObject* field = fields.find(entry.fieldName);
        if (!field)
            continue;
        const auto text = readFieldText(field, entry.classString);
        if (!text)
            continue;
        if (!DM->ExcSQL(
                QStringLiteral("insert into tPrjSourceInfo(PrjName,NodeName,NodeCaption,NodeData,iType) "
                               "values (?,?,?,?,?)"),
                {sCurPrjName, entry.nodeName, entry.caption, trimBlanksAndControls(*text), entry.iType}))
            return false;
    }
    if (batch.commit())
        return true;
    DM->WriteLog(failure + batch.error());
    return false;
}

void SavePrjSourceInfoAndReport(QWidget* owner) {
    const bool saved = SavePrjSourceInfo(owner);
    Dialogs::instance().message(
        owner, saved ? QStringLiteral("项目基本信息保存成功") : QStringLiteral("项目基本信息保存失败"),
        QString(), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
}
