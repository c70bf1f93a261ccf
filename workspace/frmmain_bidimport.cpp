// The main window's import of the bid document.

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/filecopy.h"
#include "platform/spapplication.h"
#include "store/datamodule.h"
#include "ui/frmwaitform.h"
#include "workspace/bidfiles.h"
#include "workspace/frmmain.h"
#include "workspace/wordtopdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <memory>
#include <tuple>

namespace {

bool isWordDocument(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot);
    return extension.compare(QLatin1String(".doc"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QLatin1String(".docx"), Qt::CaseInsensitive) == 0;
}

bool sameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The wait window of one conversion, freed (and its form variable cleared) however the conversion ends.
struct WaitWindow {
    explicit WaitWindow(QWidget* owner) : form(new TfrmWaitForm(owner)) { frmWaitForm = form.get(); }
    ~WaitWindow() { frmWaitForm = nullptr; }
    std::unique_ptr<TfrmWaitForm> form;
};

// The new bid document while it is made: a file in the project's folder beside TBFile, removed
// however the import ends unless it was moved into place.
struct StagedDocument {
    explicit StagedDocument(const QString& project)
        : path(QDir::cleanPath(BidFiles::folderPath(project) + QStringLiteral("/../..")) +
               QStringLiteral("/导入中的投标文件.pdf")) {
        QFile::remove(path);
    }
    ~StagedDocument() { QFile::remove(path); }
    const QString path;
};

} // namespace

void TfrmMain::btn5Click() {
    if (!viewerInstalled())
        return;

    std::ignore = DM->RunSQL(
        QStringLiteral("select * from tFile where PrjName=? and FileType=4 and FileZTType=1"), {sCurPrjName});
    const bool imported = !DM->qryrun.eof();
    const QString oldStored = imported ? DM->qryrun.asText(QStringLiteral("FilePath")) : QString();
    if (imported &&
        !confirmOkCancel(this, QStringLiteral("投标文件已经存在，确认要重新导入投标文件吗？"), MsgResult::Ok))
        return;

    const QString picked = Dialogs::instance().openFileName(
        this, QStringLiteral("打开"), QStringLiteral("*.doc;*.docx;*.pdf (*.doc *.docx *.pdf)"));
    if (picked.isEmpty())
        return;

    const QString fileName = BidFiles::bidDocumentName();
    const QString folder = BidFiles::folderPath(sCurPrjName);
    const QString target = folder + QLatin1Char('/') + fileName;
    edtTBFileName->setText(fileName);
    edtFilePath->setText(picked);

    // The new document is made beside the project's bid folder first (never inside it: that folder
    // is packed as a whole). Only once it is complete does it replace the stored document, its row
    // and its links: a failed import leaves the project as it was.
    QDir().mkpath(folder);
    const StagedDocument staged(sCurPrjName);
    if (isWordDocument(picked)) {
        QCoreApplication::processEvents();
        WaitWindow wait(this);
        QCoreApplication::processEvents();
        wait.form->lbl1->setText(QStringLiteral("正在生成投标文件PDF,请稍候"));
        wait.form->show();
        QCoreApplication::processEvents();
        QString sMsg;
        if (DocToPDF(picked, staged.path, sMsg) != 0) {
            showInfo(this, QStringLiteral("生成投标文件PDF失败"));
            return;
        }
    } else if (!copyFileReplacing(picked, staged.path)) {
        showInfo(this, QStringLiteral("投标文件导入失败"));
        return;
    }

    // The bid viewer lets go of the document before it is replaced.
    SPApplication2->Close(QVariant(false));
    const QString oldFile = imported ? BidFiles::resolveInBidFolder(sCurPrjName, oldStored) : QString();
    if (!oldFile.isEmpty() && !sameFile(oldFile, target))
        QFile::remove(oldFile);
    if (!moveFileReplacing(staged.path, target)) {
        showInfo(this, QStringLiteral("投标文件导入失败"));
        LoadTBWJ();
        return;
    }
    std::ignore = DM->ExcSQL(
        QStringLiteral("delete from tFile where PrjName=?  and FileType=4 and FileZTType=1"), {sCurPrjName});
    std::ignore =
        DM->ExcSQL(QStringLiteral("update tPassReview set Location='' where PrjName=?"), {sCurPrjName});
    std::ignore =
        DM->ExcSQL(QStringLiteral("update tScoringReview set Location='' where PrjName=?"), {sCurPrjName});
    std::ignore =
        DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values "
                                  "(?,1,?,4,?)"),
                   {sCurPrjName, edtTBFileName->text(), BidFiles::storedPath(sCurPrjName, fileName)});
    LoadTBWJ();
}

int TfrmMain::DocToPDF(const QString& source, const QString& pdf, QString& sMsg) {
    // Both handles end with this call, whatever the outcome: the converter never outlives it.
    WordAppHandle app;
    WordDocHandle doc;
    QString text;
    int result = 0;
    if (TWordToPDF::WordToPDF(app, doc, source, pdf, text) < 0) {
        sMsg = text;
        result = -11;
    }
    doc.reset();
    app.reset();
    return result;
}
