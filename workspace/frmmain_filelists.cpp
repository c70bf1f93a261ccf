// The main window's tender file and bid attachment lists.

#include "adapters/existingfile.h"
#include "adapters/filecopy.h"
#include "adapters/memtable.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/shellopen.h"
#include "store/datamodule.h"
#include "store/filekinds.h"
#include "workspace/bidattachments.h"
#include "workspace/bidfiles.h"
#include "workspace/frmaddfile.h"
#include "workspace/frmmain.h"

#include <QComboBox>
#include <QHash>

namespace {

// PrjName is selected a second time as sFileType. This gives each row a column that reloadList
// overwrites with the kind's display name; a row whose kind is not in the map keeps the project
// name there. The parameters bind PrjName, then FileZTType.
const QString kListSql = QStringLiteral("select FileName,FilePath,FileBZ,FileType, PrjName as sFileType from "
                                        "tFile where PrjName=? and FileZTType=?");

// Kinds are keyed by their decimal text, for example 3 becomes "3", because each row's FileType is
// matched as trimmed text.
QString kindKey(int kind) {
    return QString::number(kind);
}

// Replaces the list's rows by those the query reads, shows the kind of every row and makes the
// first row current. The rows shown before go first: a read that fails leaves the list empty rather
// than showing the rows of the project opened before.
void reloadList(TMemTableEh* table, TcxGridDBTableView* view, const QString& sql, const SqlParams& params,
                const QHash<QString, QString>& kinds) {
    table->loadRows({});
    // qry1 is the data module's shared query, so it is closed before it is reopened with this
    // list's SQL.
    DM->qry1.close();
    DM->qry1.open(sql, params);
    copyRows(DM->qry1, *table);
    for (int i = 0; i < table->RecordCount(); ++i) {
        const auto kind = kinds.constFind(table->value(i, QStringLiteral("FileType")).toString().trimmed());
        if (kind != kinds.cend())
            table->setValue(i, QStringLiteral("sFileType"), *kind);
    }
    if (table->RecordCount() > 0)
        view->setCurrentIndex(table->index(0, 0));
}

// The table's current row: the row selected in its grid, or -1.
int currentRow(TMemTableEh* table, TcxGridDBTableView* view) {
    // Any row outside 0 to RecordCount-1 gives -1, for example no selection, or row 5 in a table
    // that a reload shrank to three rows.
    const int row = view->currentIndex().row();
    return row >= 0 && row < table->RecordCount() ? row : -1;
}

// Opens the current row's file in the program registered for its type, when it exists.
void openCurrentFile(TMemTableEh* table, TcxGridDBTableView* view) {
    const int row = currentRow(table, view);
    if (row < 0)
        return;
    // Attachments are resolved against the project name, whereas the export below resolves the
    // stored path alone.
    const QString path =
        BidFiles::resolveAttachment(sCurPrjName, table->text(row, QStringLiteral("FilePath")));
    if (isExistingFile(path))
        Shell::openDocument(path);
}

} // namespace

void TfrmMain::LoadZBFJList() {
    // Lists the tender side; it names three kinds.
    reloadList(MemTableEhZBFile, cxgrdbtblvw1, kListSql, {sCurPrjName, FileSide::Tender},
               {{kindKey(FileKind::TenderDocument), QStringLiteral("招标文件")},
                {kindKey(FileKind::BidTemplate), QStringLiteral("投标文件模板")},
                {kindKey(FileKind::TenderAttachment), QStringLiteral("招标文件其他附件")}});
}

void TfrmMain::LoadTBFJList() {
    // The extra clause drops the bid document's own row, which section 4 shows. The parameters
    // bind in placeholder order: project, side, excluded kind.
    reloadList(MemTableEhMTFile, cxgrdbtblvwGrid4DBTableView1, kListSql + QStringLiteral(" and FileType<>?"),
               {sCurPrjName, FileSide::Bid, FileKind::BidDocument},
               {{kindKey(FileKind::BidAttachment), QStringLiteral("投标文件其他附件")}});
}

void TfrmMain::btn4Click() {
    openCurrentFile(MemTableEhZBFile, cxgrdbtblvw1);
    cxGrid1->setFocus();
}

void TfrmMain::cxgrdbtblvw1CellDblClick() {
    openCurrentFile(MemTableEhZBFile, cxgrdbtblvw1);
}

// A cancelled dialog gives an empty target and no message. Otherwise success is reported only when
// the stored file exists and the copy replaced the target.
void TfrmMain::btn3Click() {
    const int row = currentRow(MemTableEhZBFile, cxgrdbtblvw1);
    const QString target = Dialogs::instance().saveFileName(
        this, QStringLiteral("导出"), QString(), MemTableEhZBFile->text(row, QStringLiteral("FileName")));
    if (!target.isEmpty()) {
        const QString source =
            BidFiles::resolveStored(MemTableEhZBFile->text(row, QStringLiteral("FilePath")));
        const bool copied = isExistingFile(source) && copyFileReplacing(source, target);
        showInfo(this, copied ? QStringLiteral("文件导出成功") : QStringLiteral("文件导出失败"));
    }
    cxGrid1->setFocus();
}

void TfrmMain::btn1Click() {
    openCurrentFile(MemTableEhMTFile, cxgrdbtblvwGrid4DBTableView1);
    cxGrid4->setFocus();
}

void TfrmMain::cxgrdbtblvwGrid4DBTableView1CellDblClick() {
    openCurrentFile(MemTableEhMTFile, cxgrdbtblvwGrid4DBTableView1);
}

void TfrmMain::btn11Click() {
    {
        TfrmAddFile dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            // The kind is the combo index offset from BidAttachment, so the first entry stores
            // BidAttachment and the second stores BidAttachment plus one.
            if (!BidAttachments::add(sCurPrjName, dialog.edtFilePath->text(), dialog.edtFileName->text(),
                                     dialog.cbbFileType->currentIndex() + FileKind::BidAttachment,
                                     dialog.mmoBZ->Text()))
                showInfo(this, QStringLiteral("文件保存失败，未能新增文件"));
            // The list is reloaded whether or not the add succeeded, so it shows what the store
            // holds.
            LoadTBFJList();
        }
    }
    cxGrid4->setFocus();
}

void TfrmMain::btn10Click() {
    // Without a current row, only focus returns to the grid.
    const int row = currentRow(MemTableEhMTFile, cxgrdbtblvwGrid4DBTableView1);
    if (row < 0) {
        cxGrid4->setFocus();
        return;
    }
    const QString name = MemTableEhMTFile->text(row, QStringLiteral("FileName"));
    if (!confirmOkCancel(this, QStringLiteral("确认要删除[") + name + QStringLiteral("]文件吗？"),
                         MsgResult::Ok, QString())) {
        cxGrid4->setFocus();
        return;
    }
    // The name, path and kind are read from the row before the reload replaces the table.
    if (!BidAttachments::remove(sCurPrjName, name, MemTableEhMTFile->text(row, QStringLiteral("FilePath")),
                                MemTableEhMTFile->text(row, QStringLiteral("FileType"))))
        showInfo(this, QStringLiteral("文件删除失败，请稍后重试"));
    // The list is reloaded after a failed removal as well, so it matches the store.
    LoadTBFJList();
    cxGrid4->setFocus();
}
