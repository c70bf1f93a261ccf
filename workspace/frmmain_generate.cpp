// The main window's generate operations: the completeness checks, the machine identifiers and the
// bid package.

#include "adapters/apperror.h"
#include "package/bidpackagewriter.h"
#include "package/completenesschecks.h"
#include "package/machineinfo.h"
#include "package/messagepane.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/spaddin.h"
#include "platform/spapplication.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "ui/frmwaitform.h"
#include "workspace/frmmain.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTextEdit>

namespace {

const QString kGenerateRefused =
    QStringLiteral("检查投标文件未通过，不允许生成投标文件，请修改投标文件后再生成");
const QString kPackageFailed = QStringLiteral("投标文件生成失败");
const QString kGenerateFailed = QStringLiteral("生成投标文件失败");

// The second generate operation's boxes: empty caption, information icon, OK.
void tell(QWidget* owner, const QString& text) {
    showInfo(owner, text, QString());
}

// The wait window of the second generate operation, freed however the operation ends.
class WaitWindow {
public:
    // The wait form's label is set and the form shown, then pending events are processed so the
    // window paints before the blocking work in MakeBidFile starts.
    WaitWindow(QWidget* owner, const QString& text) {
        frmWaitForm = new TfrmWaitForm(owner);
        frmWaitForm->lbl1->setText(text);
        frmWaitForm->show();
        QCoreApplication::processEvents();
    }
    ~WaitWindow() { close(); }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;
    // Deleting sets the pointer to null, so the destructor's second close after an explicit close
    // deletes a null pointer, which does nothing.
    void close() {
        delete frmWaitForm;
        frmWaitForm = nullptr;
    }
};

} // namespace

void TfrmMain::btnscClick() {
    if (!viewerInstalled())
        return;
    // The message pane replaces the preview panel here; CheckTBWJQZ shows the preview panel again
    // only while viewer 3 opens a file.
    pnlyulan->hide();
    pnltishi->show();
    redtDB->clear();
    if (sCurPrjName.isEmpty()) {
        showInfo(this, QStringLiteral("请选择项目"));
        scbtnSCTBWJ->setFocus();
        return;
    }
    // The three pages are saved and the machine information is stored before any check runs; if
    // the store fails, the operation ends with no check run.
    SaveKBYLB();
    SaveTBWJ();
    SaveAllPDF();
    appendPaneLine(redtDB, QStringLiteral("开始检查投标文件"));
    if (!SaveMachineInfo()) {
        appendPaneLine(redtDB, QStringLiteral("机器信息保存失败，请稍后重试"), true);
        scbtnSCTBWJ->setFocus();
        return;
    }

    // Every check runs even after an earlier one fails, so the pane lists each failing check's
    // message before the refusal line. sMsg is cleared before each check so that one check's text
    // never carries into the next.
    bool passed = true;
    QString sMsg;
    for (int (TfrmMain::*check)(QString&) :
         {&TfrmMain::CheckKBYLB, &TfrmMain::CheckTBWJ, &TfrmMain::CheckTBWJQZ, &TfrmMain::CheckTBBJ}) {
        sMsg.clear();
        if ((this->*check)(sMsg) != 0) {
            appendPaneLine(redtDB, sMsg, true);
            passed = false;
        }
    }
    if (!passed) {
        appendPaneLine(redtDB, kGenerateRefused, true);
        scbtnSCTBWJ->setFocus();
        return;
    }

    appendPaneLine(redtDB, QStringLiteral("正在生成投标文件，请稍候"));
    QCoreApplication::processEvents(); // the line shows before the long work begins
    sMsg.clear();
    // MakeBidFile returns -2 only when the save dialog gives no path; the pane is then cleared and
    // nothing is reported.
    switch (MakeBidFile(sMsg)) {
    case 0:
        appendPaneLine(redtDB, QStringLiteral("生成投标文件成功"));
        break;
    case -2:
        redtDB->clear();
        scbtnSCTBWJ->setFocus();
        return;
    default:
        // The writer's own texts begin with the failure line, its cause in brackets after it: the
        // line is shown once.
        if (!sMsg.startsWith(kGenerateFailed))
            appendPaneLine(redtDB, kGenerateFailed, true);
        // When the writer leaves no message, only the generic failure line appears.
        if (!sMsg.isEmpty())
            appendPaneLine(redtDB, sMsg, true);
        break;
    }
    scbtnSCTBWJ->setFocus();
}

// Unlike btnscClick, this operation reports through message boxes, and its two checks stop at the
// first failure.
void TfrmMain::btnSCWJClick() {
    if (sCurPrjName.trimmed().isEmpty()) {
        tell(this, QStringLiteral("请先打开或者新建项目"));
        return;
    }
    QString sMsg;
    for (int (TfrmMain::*check)(QString&) : {&TfrmMain::CheckXMXX, &TfrmMain::CheckTBWJExists}) {
        sMsg.clear();
        if ((this->*check)(sMsg) != 0) {
            tell(this, sMsg.isEmpty() ? kPackageFailed : sMsg);
            return;
        }
    }
    WaitWindow wait(this, QStringLiteral("正在生成投标文件，请稍候"));
    sMsg.clear();
    const int result = MakeBidFile(sMsg);
    // The wait window closes before the result box appears; if MakeBidFile throws, the destructor
    // still frees it.
    wait.close();
    // A cancelled save (-2), or any result other than 0 and -1, shows no box.
    if (result == 0)
        tell(this, QStringLiteral("投标文件生成成功"));
    else if (result == -1)
        tell(this, sMsg.isEmpty() ? kPackageFailed : sMsg);
}

int TfrmMain::CheckKBYLB(QString& sMsg) {
    return BidChecks::CheckKBYLB(sMsg);
}

int TfrmMain::CheckTBWJ(QString& sMsg) {
    return BidChecks::CheckTBWJ(sMsg);
}

int TfrmMain::CheckTBBJ(QString& sMsg) {
    return BidChecks::CheckTBBJ(sMsg);
}

int TfrmMain::CheckXMXX(QString& sMsg) {
    return BidChecks::CheckXMXX(sMsg);
}

int TfrmMain::CheckTBWJExists(QString& sMsg) {
    return BidChecks::CheckTBWJExists(sMsg);
}

// The seals are counted in viewer 3; a missing row or file is CheckTBWJ's finding.
int TfrmMain::CheckTBWJQZ(QString& sMsg) {
    QString path;
    try {
        path = BidChecks::existingBidDocument();
    } catch (const DataReadError& e) {
        sMsg = e.message();
        return -1;
    }
    if (path.isEmpty())
        return 0;
    // Viewer 3 is closed without saving before and after the count, so it holds no document once
    // the check passes or fails. A seal count of zero fails the check.
    SPApplication3->Close(QVariant(false));
    pnlyulan->show();
    SPApplication3->Open(path, QString(), QString(), QString());
    pnlyulan->hide();
    if (!pdfrdr3)
        throw AppError(QStringLiteral("电子签章控件未就绪"));
    const int result = pdfrdr3->GetSealCount() > 0 ? 0 : -1;
    if (result != 0)
        sMsg = QStringLiteral("投标文件尚未签章");
    SPApplication3->Close(QVariant(false));
    return result;
}

bool TfrmMain::SaveMachineInfo() {
    return storeMachineInfo();
}

// The save dialog proposes the project name plus ".bFile", for example "P1.bFile". sMsg is cleared
// first so a stale message is never returned with -2.
int TfrmMain::MakeBidFile(QString& sMsg) {
    sMsg.clear();
    const QString packagePath =
        Dialogs::instance().saveFileName(this, QStringLiteral("另存为"), QStringLiteral("bFile (*.bFile)"),
                                         sCurPrjName + QStringLiteral(".bFile"));
    if (packagePath.isEmpty())
        return -2;
    return writeBidPackage(packagePath, this, sMsg);
}
