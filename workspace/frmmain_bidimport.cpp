// The main window's import of the bid document.

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/spapplication.h"
#include "store/datamodule.h"
#include "ui/frmwaitform.h"
#include "workspace/bidfiles.h"
#include "workspace/bidimport.h"
#include "workspace/frmmain.h"
#include "workspace/wordtopdf.h"

#include <QCoreApplication>
#include <QLabel>
#include <memory>
#include <optional>

namespace {

// The wait window of one conversion, freed (and its form variable cleared) however the conversion ends.
struct WaitWindow {
    explicit WaitWindow(QWidget* owner) : form(new TfrmWaitForm(owner)) { frmWaitForm = form.get(); }
    ~WaitWindow() { frmWaitForm = nullptr; }
    std::unique_ptr<TfrmWaitForm> form;
};

} // namespace

void TfrmMain::btn5Click() {
    if (!viewerInstalled())
        return;

    const std::optional<QString> previous = BidImport::importedDocument(sCurPrjName);
    if (previous &&
        !confirmOkCancel(this, QStringLiteral("投标文件已经存在，确认要重新导入投标文件吗？"), MsgResult::Ok))
        return;

    const QString picked = Dialogs::instance().openFileName(
        this, QStringLiteral("打开"), QStringLiteral("*.doc;*.docx;*.pdf (*.doc *.docx *.pdf)"));
    if (picked.isEmpty())
        return;

    edtTBFileName->setText(BidFiles::bidDocumentName());
    edtFilePath->setText(picked);

    // Only once the new document is complete does it replace the stored document, its row and its
    // links, all together: a failed import leaves the project as it was.
    const BidImport::StagedDocument staged(sCurPrjName);
    if (BidImport::isWordDocument(picked)) {
        QCoreApplication::processEvents();
        WaitWindow wait(this);
        QCoreApplication::processEvents();
        wait.form->lbl1->setText(QStringLiteral("正在生成投标文件PDF,请稍候"));
        wait.form->show();
        QCoreApplication::processEvents();
        QString sMsg;
        if (DocToPDF(picked, staged.path(), sMsg) != 0) {
            showInfo(this, QStringLiteral("生成投标文件PDF失败"));
            return;
        }
    } else if (!staged.copyFrom(picked)) {
        showInfo(this, QStringLiteral("投标文件导入失败"));
        return;
    }

    // The bid viewer lets go of the document before it is replaced.
    SPApplication2->Close(QVariant(false));
    if (!BidImport::replaceDocument(sCurPrjName, staged, previous, edtTBFileName->text()))
        showInfo(this, QStringLiteral("投标文件导入失败"));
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
