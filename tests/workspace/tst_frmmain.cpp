// The main window: sections, the viewer probe, help, exit, and the three document viewers.

#include "platform/components.h"
#include "platform/pdfseals.h"
#include "platform/spaddin.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "platform/tcolor.h"
#include "store/datamodule.h"
#include "store/frmprjinfo.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/openedfiles.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/platform/testpdf.h"
#include "tests/support/store/refusedread.h"
#include "tests/support/store/waitingwriter.h"
#include "tests/support/workspace/mainwindowfixture.h"
#include "workspace/checkthread.h"
#include "workspace/frmmain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <thread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// The project that the fixture opens and that init's file rows belong to. Every test starts on it,
// and the tests that change projects go from here to kOtherProject and back.
const QString kProject = QStringLiteral("演示项目");
// Stored paths use backslashes, as the tFile rows do. addFileRow takes the part after the last
// backslash as FileName, and fixture->file turns the stored path into the file on disk.
const QString kTenderPath = QStringLiteral("Project\\演示项目\\ZBFile\\File\\招标文件.pdf");
const QString kBidPath = QStringLiteral("Project\\演示项目\\TBFile\\File\\投标文件_标准.pdf");
const QString kOtherProject = QStringLiteral("另一项目");
// The texts the tests expect when the bid-opening table cannot be saved. The first is shown when
// leaving through "项目信息". The second asks whether to exit anyway, after the exit question was
// confirmed.
const QString kSaveFailed = QStringLiteral("开标一览表保存失败，请稍后重试");
const QString kLeaveUnsaved = QStringLiteral("开标一览表保存失败，录入的内容将不会保存，确认要退出吗？");
// kMissingSeal is expected once when the probe reports a refusal. kRefusal is what btnscClick and
// btn5Click show afterwards, instead of doing their own work.
const QString kMissingSeal = QStringLiteral("检测到尚未安装电子签章，请先安装电子签章");
const QString kRefusal = QStringLiteral(
    "检测到尚未安装电子签章，请先安装电子签章,如果已经安装电子签章，请重新启动投标文件制作工具");
} // namespace

// Qt Test calls init before and cleanup after each test function and each data row. The fixture,
// its database rows and files, and the scripted dialog log are therefore rebuilt for every case,
// and no case sees another's seals or stored values.
class TestFrmMain : public QObject {
    Q_OBJECT

private:
    // Owned per case. It is created in init and reset in cleanup, so TfrmMain and the working
    // database go away between cases.
    std::unique_ptr<MainWindowFixture> fixture;

    // Inserts a tFile row for kProject. For example, kBidPath gives FileName "投标文件_标准.pdf". init
    // passes type 0 for the tender document and 4 for the bid document, and later tests pick the
    // bid row by FileType=4.
    void addFileRow(int ztType, int type, const QString& stored) {
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,?,?,?,?)"),
                           {kProject, ztType, stored.section(QLatin1Char('\\'), -1), type, stored}));
    }
    // Resolves the stored path, creates its folders and writes a PDF with `pages` pages. A failed
    // write stops the whole run with qFatal, because every viewer assertion after it would fail
    // for an unrelated reason. Returns the absolute path.
    QString writePdf(const QString& stored, int pages) {
        const QString path = fixture->file(stored);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!TestPdf::write(path, pages))
            qFatal("cannot write test PDF");
        return path;
    }
    // The bid PDF on disk. PdfSeals::countSeals reads this file, so a count here only changes when
    // the window has actually saved seals into it.
    QString bidFile() const { return fixture->file(kBidPath); }

    // A project in the list with one bid-opening edit "edtPrice" holding `stored`.
    void addProject(const QString& name, const QString& stored) {
        // The project row is what the "项目信息" list shows, so openFromList can only select projects
        // added this way.
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPrjBaseInfo (PrjName,PrjType,PrjWay,PBBF,CreateTime,"
                                          "TypeIndex) values (?,'1','1','1','2024年01月01日','1')"),
                           {name}));
        // The control is named edtPrice, which is how priceEdit finds it. `stored` becomes
        // NodeData, the value storedPrice later reads back.
        QVERIFY(
            DM->ExcSQL(QStringLiteral("insert into tOpenBidSet(PrjName,NodeName,ControlName,ControlCaption,"
                                      "ControlType,DataType,IsTBBJ,NodeData) values "
                                      "(?,'tbbj','edtPrice','投标报价','TRZEdit','float',1,?)"),
                       {name, stored}));
    }
    // Reads NodeData of the first tOpenBidSet row of the project. If the query fails or finds no
    // row, it returns "<no row>", so a QCOMPARE fails with a readable value instead of reading an
    // empty result.
    QString storedPrice(const QString& project) {
        if (!DM->RunSQL(QStringLiteral("select NodeData from tOpenBidSet where PrjName=?"), {project}) ||
            DM->qryrun.eof())
            return QStringLiteral("<no row>");
        return DM->qryrun.asText(QStringLiteral("NodeData"));
    }
    // Searches every child of the window by object name. It returns null when no form with that
    // control was built, which the form-failure tests check directly.
    QLineEdit* priceEdit(TfrmMain* frm) { return frm->findChild<QLineEdit*>(QStringLiteral("edtPrice")); }
    // Opens the named project through "项目信息"; the list runs its own modal loop.
    void openFromList(TfrmMain* frm, const QString& project) {
        // whenShown runs the callback once the list dialog appears. btn18's click does not return
        // until the list closes, so listShown is only true afterwards if the list was really
        // shown.
        bool listShown = false;
        whenShown<TfrmPrjInfo>([&](TfrmPrjInfo* list) {
            listShown = true;
            QAbstractItemModel* model = list->cxgrdbtblvwGrid1DBTableView1->model();
            // Every row whose first column equals the name is selected in turn, so with duplicate
            // names the last one stays selected.
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == project)
                    list->cxgrdbtblvwGrid1DBTableView1->selectRow(r);
            // Opening from inside the callback ends the list's modal loop, and with it the click
            // on btn18 below.
            list->btnOpenClick();
        });
        frm->btn18->click();
        QVERIFY(listShown);
    }
    // Another connection reads the working database and keeps its read lock until released; an
    // exclusive one keeps every reader out too.
    struct ReadLock {
        // Opens a second connection on the same database file. With `exclusive`, BEGIN EXCLUSIVE
        // locks the file at once, so the window's connection can neither read nor write. Otherwise
        // BEGIN is deferred: the count query takes the read lock, and `held`, stepped once and
        // left unfinished, keeps the read open. The window can still read, but its write has to
        // wait.
        explicit ReadLock(const QString& path, bool exclusive = false)
            : db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE) {
            if (exclusive) {
                db.exec("BEGIN EXCLUSIVE");
                return;
            }
            db.exec("BEGIN");
            SQLite::Statement read(db, "select count(*) from tOpenBidSet");
            read.executeStep();
            held = std::make_unique<SQLite::Statement>(db, "select * from tOpenBidSet");
            held->executeStep();
        }
        // Finishes the held statement before COMMIT ends the transaction and drops the lock. In
        // exclusive mode `held` is empty and the reset does nothing.
        void release() {
            held.reset();
            db.exec("COMMIT");
        }
        // Declared before `held`, so members are destroyed in reverse order and the statement is
        // finalized before its database connection closes.
        SQLite::Database db;
        std::unique_ptr<SQLite::Statement> held;
    };

private Q_SLOTS:
    // Two file rows and two PDFs, a 3-page tender and a 5-page bid document. Clearing the scripted
    // dialogs afterwards means each case's assertions on shown boxes see only boxes from its own
    // steps.
    void init() {
        fixture = std::make_unique<MainWindowFixture>(kProject);
        addFileRow(0, 0, kTenderPath);
        addFileRow(1, 4, kBidPath);
        writePdf(kTenderPath, 3);
        writePdf(kBidPath, 5);
        scriptedDialogs().clear();
    }
    void cleanup() { fixture.reset(); }

    // One row per section button, numbered 1 to 7 in the order of the buttons and pages lists
    // below.
    void sectionSwitchShowsPageAndColours_data() {
        QTest::addColumn<int>("section");
        for (int n = 1; n <= 7; ++n)
            QTest::addRow("section %d", n) << n;
    }
    void sectionSwitchShowsPageAndColours() {
        QFETCH(int, section);
        TfrmMain* frm = fixture->showWindow();
        // Buttons and pages are listed in the same order, so index section-1 pairs them. For
        // example, section 4 clicks scbtnTBWJ and expects only pnledit_TBWJ to be visible.
        const QList<TscGPButton*> buttons = {frm->scbtnXMXX,  frm->scbtnZBWJ,   frm->scbtnZBWJFJ,
                                             frm->scbtnTBWJ,  frm->scbtnTBWJFJ, frm->scbtnKBYLB,
                                             frm->scbtnSCTBWJ};
        const QList<TPanel*> pages = {frm->pnledit_XMXX,  frm->pnledit_ZBWJ,   frm->pnledit_ZBWJFJ,
                                      frm->pnledit_TBWJ,  frm->pnledit_TBWJFJ, frm->pnledit_KBYLB,
                                      frm->pnledit_SCTBWJ};
        // The window opens on section 1, coloured after the style pass.
        QVERIFY(!frm->pnledit_XMXX->isHidden());
        QCOMPARE(frm->scbtnXMXX->Options.NormalColor, TColor::accent);

        buttons.at(section - 1)->click();
        // Every button is checked, not only the chosen one, so a switch that leaves the previous
        // button coloured also fails. HotColor stays the accent on all seven.
        for (int i = 0; i < 7; ++i) {
            const bool chosen = i == section - 1;
            QCOMPARE(pages.at(i)->isHidden(), !chosen);
            QCOMPARE(buttons.at(i)->Options.NormalColor, chosen ? TColor::accent : TColor::clNone);
            QCOMPARE(buttons.at(i)->Options.FontNormalColor, chosen ? TColor::clWhite : TColor::clBtnText);
            QCOMPARE(buttons.at(i)->Options.FontFocusedColor, chosen ? TColor::clWhite : TColor::clBtnText);
            QCOMPARE(buttons.at(i)->Options.HotColor, TColor::accent);
        }
        // The project name label must stay unchanged by a section switch.
        QCOMPARE(frm->lblPrjName->text(), kProject);
    }

    void sectionTwoShowsTheTenderDocument() {
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnZBWJ->click();
        ISPDocument* doc = frm->SPApplication1->ActiveDocument();
        QVERIFY(doc);
        // Folder plus FileName has to give the resolved stored path exactly, so Folder carries its
        // trailing separator.
        QCOMPARE(doc->Folder() + doc->FileName(), fixture->file(kTenderPath));
        QCOMPARE(doc->CurrentPage(), 1);
        QVERIFY(frm->SPApplication1->sealButton()->isHidden()); // no seals on the tender document
    }

    // Choosing section 4 again reloads the bid document, after the seals placed so far were saved;
    // leaving it saves too.
    void bidViewerSealsAreSavedByEverySwitch() {
        // The counts are cumulative, because every save writes into the same bid file. The first
        // seal is saved by re-clicking section 4 (1). The second is saved by leaving for section 5
        // (2). The third is saved by leaving for section 1 (3).
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnTBWJ->click();
        QVERIFY(frm->SPApplication2->ActiveDocument());
        QVERIFY(!frm->SPApplication2->sealButton()->isHidden());
        frm->SPApplication2->placeSeal(2, QPointF(200, 300));

        frm->scbtnTBWJ->click();
        QCOMPARE(PdfSeals::countSeals(bidFile()), 1);
        // The document reopened after the save shows the seal, so the save happened before the
        // reload.
        QCOMPARE(frm->SPApplication2->ActiveDocument()->SealCount(), 1);

        frm->SPApplication2->placeSeal(2, QPointF(300, 300));
        frm->scbtnTBWJFJ->click();
        QCOMPARE(PdfSeals::countSeals(bidFile()), 2);
        frm->scbtnTBWJ->click();
        frm->SPApplication2->placeSeal(1, QPointF(100, 100));
        frm->scbtnXMXX->click();
        QCOMPARE(PdfSeals::countSeals(bidFile()), 3);
    }

    // Two ways the bid document can be absent. "not imported" deletes the FileType 4 row. "file
    // deleted" keeps the row but removes the PDF. Each case expects its own preview message.
    void bidDocumentAbsentLeavesViewerEmpty_data() {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("preview");
        QTest::newRow("not imported") << false << QStringLiteral("本项目投标文件尚未导入");
        QTest::newRow("file deleted") << true << QStringLiteral("本项目投标文件不存在");
    }
    void bidDocumentAbsentLeavesViewerEmpty() {
        QFETCH(bool, withRow);
        QFETCH(QString, preview);
        // The PDF is removed in both rows, so only the presence of the tFile row separates the two
        // messages.
        QFile::remove(bidFile());
        if (!withRow)
            QVERIFY(DM->ExcSQL(QStringLiteral("delete from tFile where FileType=4")));
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnTBWJ->click();
        QVERIFY(!frm->SPApplication2->ActiveDocument());
        frm->SaveTBWJ(); // nothing open: nothing happens

        frm->scbtnSCTBWJ->click();
        frm->btnyl->click();
        // Only the preview button shows a box. The earlier click on section 4 must have left the
        // bid viewer empty without any message.
        QCOMPARE(scriptedDialogs().texts().last(), preview);
        QCOMPARE(scriptedDialogs().shown.last().caption, MessageTexts::kInfoCaption);
        QVERIFY(!frm->SPApplication3->ActiveDocument());
    }

    // The preview opens the bid file in the third viewer, and it opens the file fresh on every
    // click.
    void previewShowsTheBidDocument() {
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnSCTBWJ->click();
        frm->btnyl->click();
        QVERIFY(!frm->pnlyulan->isHidden());
        QVERIFY(frm->pnltishi->isHidden());
        ISPDocument* doc = frm->SPApplication3->ActiveDocument();
        QVERIFY(doc);
        QCOMPARE(doc->Folder() + doc->FileName(), bidFile());
        // QPointer clears itself when the document object is destroyed, so isNull after the second
        // click proves the old document was closed, not reused.
        const QPointer<ISPDocument> first = doc;
        frm->btnyl->click(); // again: closed and opened anew
        QVERIFY(first.isNull());
        QVERIFY(frm->SPApplication3->ActiveDocument());
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // The stored path climbs one level above the program folder. A real PDF is written there, so
    // the viewer staying empty can only come from the path check.
    void storedPathOutsideProgramFolderIsNotOpened() {
        QVERIFY(DM->ExcSQL(QStringLiteral("update tFile set FilePath=? where FileType=4"),
                           {QStringLiteral("..\\outside.pdf")}));
        TestPdf::write(QDir(fixture->path()).absoluteFilePath(QStringLiteral("../outside.pdf")), 1);
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnTBWJ->click();
        QVERIFY(!frm->SPApplication2->ActiveDocument());
        QFile::remove(QDir(fixture->path()).absoluteFilePath(QStringLiteral("../outside.pdf")));
    }

    // The row names give each probe parameter's expected outcome. Only the first row should clear
    // iCheck and show the missing-seal box.
    void probeMessage_data() {
        QTest::addColumn<int>("wParam");
        QTest::addColumn<bool>("refused");
        QTest::newRow("viewer missing") << 98 << true;
        QTest::newRow("other") << 97 << false;
    }
    void probeMessage() {
        QFETCH(int, wParam);
        QFETCH(bool, refused);
        TfrmMain* frm = fixture->showWindow();
        // postEvent queues the probe, and processEvents delivers it right away, the same way the
        // check thread's report would arrive.
        QCoreApplication::postEvent(frm, new CheckSigEvent(wParam, -1));
        QCoreApplication::processEvents();
        QCOMPARE(frm->iCheck, !refused);
        // For the other parameter, no box may appear at all.
        const QStringList messages = refused ? QStringList{kMissingSeal} : QStringList();
        QCOMPARE(scriptedDialogs().texts(), messages);
        if (refused) {
            QCOMPARE(scriptedDialogs().shown.first().caption, MessageTexts::kInfoCaption);
            QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Information);
        }
        // Cleared so that the refusal count below covers only the two button handlers.
        scriptedDialogs().clear();
        frm->btnscClick();
        frm->btn5Click();
        // Refused, both show the refusal and nothing else; otherwise they go on with their own work.
        if (refused)
            QCOMPARE(scriptedDialogs().texts(), (QStringList{kRefusal, kRefusal}));
        else
            QVERIFY(!scriptedDialogs().texts().contains(kRefusal));
    }

    // With the seal image gone, the check started when the window shows reports a missing seal. It
    // runs asynchronously, so QTRY keeps polling for up to 60 seconds.
    void missingSealIsReportedWhenTheWindowOpens() {
        QFile::remove(fixture->file(QStringLiteral("Seal/seal.png")));
        TfrmMain* frm = fixture->showWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!frm->iCheck, 60000);
        QCOMPARE(scriptedDialogs().texts(), QStringList{kMissingSeal});
        // The viewers still show documents.
        frm->scbtnTBWJ->click();
        QVERIFY(frm->SPApplication2->ActiveDocument());
    }

    void installedSealIsNotReported() {
        TfrmMain* frm = fixture->showWindow();
        // The check runs on a thread of its own: wait until it has ended, then take its report.
        QTRY_VERIFY_WITH_TIMEOUT(CheckThread::running() == 0, 60000);
        // Delivers any report the finished thread queued, so iCheck and the dialog log are final
        // before they are checked.
        QCoreApplication::processEvents();
        QVERIFY(frm->iCheck);
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // The search order is pdf, then docx, then doc. The "none" row expects nothing to be opened
    // and no box to be shown.
    void helpOpensFirstExistingFile_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("opened");
        QTest::newRow("all") << QStringList{"help.pdf", "help.docx", "help.doc"} << "help.pdf";
        QTest::newRow("no pdf") << QStringList{"help.docx", "help.doc"} << "help.docx";
        QTest::newRow("only doc") << QStringList{"help.doc"} << "help.doc";
        QTest::newRow("none") << QStringList{} << "";
    }
    void helpOpensFirstExistingFile() {
        QFETCH(QStringList, present);
        QFETCH(QString, opened);
        // Removes whatever the fixture put in the help folder, so only the files listed in the row
        // exist.
        QDir(fixture->file(QStringLiteral("help"))).removeRecursively();
        for (const QString& name : present)
            fixture->writeFile(QStringLiteral("help/") + name, "x");
        // Created before the window shows, so it records every path the window asks to open from
        // then on.
        OpenedFiles files;
        TfrmMain* frm = fixture->showWindow();
        frm->btn12->click();
        const QStringList expected =
            opened.isEmpty() ? QStringList() : QStringList{fixture->file(QStringLiteral("help/") + opened)};
        QCOMPARE(files.paths, expected);
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // Cancel must leave both the window and the bid file untouched. The seal placed before is not
    // saved (count 0).
    void exitAsksAndCancelKeepsEverything() {
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnTBWJ->click();
        frm->SPApplication2->placeSeal(1, QPointF(300, 300));
        // The answer is queued for the next scripted box, which here is the exit question.
        scriptedDialogs().setNextAnswer(MsgResult::Cancel);
        frm->btnabt->click();
        QVERIFY(frm->isVisible());
        const auto& box = scriptedDialogs().shown.last();
        QCOMPARE(box.text, QStringLiteral("确定要退出系统吗？"));
        QCOMPARE(box.caption, MessageTexts::kInfoCaption);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        QCOMPARE(box.defaultButton, MsgResult::Cancel);
        QCOMPARE(PdfSeals::countSeals(bidFile()), 0);

        // The title bar's close asks the same; OK saves the bid document and closes.
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        // close() returns true and the window hides. The seal is written on the way out, so the
        // count goes from 0 to 1.
        QVERIFY(frm->close());
        QVERIFY(!frm->isVisible());
        QCOMPARE(PdfSeals::countSeals(bidFile()), 1);
    }

    // A project created from the sample tender package: its tender document shows in section 2 and
    // its bid document, once in place, takes a seal that the preview viewer counts.
    void sampleProjectEndToEnd() {
        // Removes init's file rows, so the only files in play are those the sample package brings
        // in.
        QVERIFY(DM->ExcSQL(QStringLiteral("delete from tFile")));
        const QString package = fixture->file(QStringLiteral("sample.tFile"));
        TenderPackage::sample().write(package);
        QString message;
        // InitTBBase builds the project from the package; this test expects 0 from it.
        QCOMPARE(DM->InitTBBase(QStringLiteral("样例项目"), package, message), 0);
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        QCOMPARE(frm->lblPrjName->text(), QStringLiteral("样例项目"));
        frm->scbtnZBWJ->click();
        ISPDocument* tender = frm->SPApplication1->ActiveDocument();
        QVERIFY(tender);
        QVERIFY(tender->Folder().startsWith(fixture->file(QStringLiteral("Project/样例项目/ZBFile"))));

        const QString stored = QStringLiteral("Project\\样例项目\\TBFile\\File\\投标文件_标准.pdf");
        // A 4-page bid PDF, so page 3 below exists. The row inserted next makes it the new
        // project's bid document.
        writePdf(stored, 4);
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,?,4,?)"),
                           {QStringLiteral("样例项目"), QStringLiteral("投标文件_标准.pdf"), stored}));
        frm->scbtnTBWJ->click();
        frm->SPApplication2->placeSeal(3, QPointF(300, 500));
        frm->scbtnSCTBWJ->click();
        frm->btnyl->click();
        // The seal placed in section 4 was saved when leaving it, and the preview reopened the
        // file. The third reader then counts that one seal.
        QCOMPARE(frm->pdfrdr3->GetSealCount(), 1);
    }

    // The project list closed with its close button, or with the open project chosen again, rebuilds
    // nothing: the name, the section and the document that section showed stay.
    void projectListWithoutAnotherProjectKeepsTheShownDocument_data() {
        // Section 4 and section 7 both hold the bid document in a viewer. "reopen" picks the same
        // project instead of closing the list.
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("bid document, closed") << 4 << false;
        QTest::newRow("preview, closed") << 7 << false;
        QTest::newRow("preview, same project opened") << 7 << true;
    }
    void projectListWithoutAnotherProjectKeepsTheShownDocument() {
        QFETCH(int, section);
        QFETCH(bool, reopen);
        // The list needs a tPrjBaseInfo row for kProject, or the reopen row would have nothing to
        // select.
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPrjBaseInfo (PrjName,PrjType,PrjWay,PBBF,CreateTime,"
                                          "TypeIndex) values (?,'1','1','1','2024年01月01日','1')"),
                           {kProject}));
        TfrmMain* frm = fixture->showWindow();
        const bool preview = section == 7;
        (preview ? frm->scbtnSCTBWJ : frm->scbtnTBWJ)->click();
        if (preview)
            frm->btnyl->click();
        TSPApplication* viewer = preview ? frm->SPApplication3 : frm->SPApplication2;
        QVERIFY(viewer->ActiveDocument());

        bool listShown = false;
        // singleShot(0) fires inside the list's modal loop, which btn18's click enters. At that
        // point the active modal widget is the list.
        QTimer::singleShot(0, frm, [&] {
            auto* list = qobject_cast<TfrmPrjInfo*>(QApplication::activeModalWidget());
            listShown = list != nullptr;
            if (!list)
                return;
            if (!reopen)
                return list->btnCloseClick();
            QAbstractItemModel* model = list->cxgrdbtblvwGrid1DBTableView1->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == kProject)
                    list->cxgrdbtblvwGrid1DBTableView1->selectRow(r);
            list->btnOpenClick();
        });
        // Blocks until the callback above has closed or opened from the list.
        frm->btn18->click();
        QVERIFY(listShown);
        // The project-changed flag stays false in both ways, so the window has nothing to rebuild.
        QVERIFY(!bPrjChanged);
        QCOMPARE(frm->lblPrjName->text(), kProject);
        QVERIFY(!(preview ? frm->pnledit_SCTBWJ : frm->pnledit_TBWJ)->isHidden());
        ISPDocument* doc = viewer->ActiveDocument();
        QVERIFY(doc);
        // The same viewer still has the bid document open afterwards, and no box was shown.
        QCOMPARE(doc->Folder() + doc->FileName(), bidFile());
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // What the bidder typed into the bid-opening table is stored by every step that leaves it: a
    // section switch, the confirmed exit (asked in a box with its own event loop) and "项目信息".
    void typedBidOpeningValueIsStored_data() {
        // Three of the four rows leave section 6 by different routes. "section 6" clicks the
        // section already shown, which must store the value too.
        QTest::addColumn<QString>("how");
        QTest::newRow("switch to tender files") << "section 3";
        QTest::newRow("switch to the shown section") << "section 6";
        QTest::newRow("confirmed exit") << "exit";
        QTest::newRow("project list closed") << "list";
    }
    void typedBidOpeningValueIsStored() {
        QFETCH(QString, how);
        // The loaded value is "1.0". Typing "25" after it gives "1.025", which is what every row
        // expects to find stored.
        addProject(kProject, QStringLiteral("1.0"));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        frm->scbtnKBYLB->click();
        QVERIFY(priceEdit(frm));
        QTest::keyClicks(priceEdit(frm), QStringLiteral("25"));
        // Makes the scripted boxes run an event loop of their own, as the exit question does in
        // the comment above.
        scriptedDialogs().nestedLoop = true;
        if (how == QLatin1String("section 3")) {
            frm->scbtnZBWJFJ->click();
        } else if (how == QLatin1String("section 6")) {
            frm->scbtnKBYLB->click();
        } else if (how == QLatin1String("exit")) {
            scriptedDialogs().setNextAnswer(MsgResult::Ok);
            QVERIFY(frm->close());
        } else {
            // The list is closed, not used to open a project, so the only effect of "项目信息" is the
            // save before it.
            whenShown<TfrmPrjInfo>([](TfrmPrjInfo* list) { list->btnCloseClick(); });
            frm->btn18->click();
        }
        QCOMPARE(storedPrice(kProject), QStringLiteral("1.025"));
    }

    // Opening another project from "项目信息" rebuilds the forms for it; the values typed for the
    // project before are back when it is opened again.
    void typedValuesSurviveOpeningAnotherProject() {
        // Two projects with different stored values, 100 and 7. A value from the wrong project
        // would show up in either the field or storedPrice.
        addProject(kProject, QStringLiteral("100"));
        addProject(kOtherProject, QStringLiteral("7"));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        frm->scbtnKBYLB->click();
        priceEdit(frm)->setText(QStringLiteral("88.5"));

        openFromList(frm, kOtherProject);
        QCOMPARE(sCurPrjName, kOtherProject);
        QCOMPARE(frm->lblPrjName->text(), kOtherProject);
        QVERIFY(!frm->pnledit_XMXX->isHidden());
        // The rebuilt form shows 7, the other project's value. Meanwhile 88.5 was stored for the
        // first project on the way out.
        QCOMPARE(priceEdit(frm)->text(), QStringLiteral("7"));
        QCOMPARE(storedPrice(kProject), QStringLiteral("88.5"));
        QCOMPARE(storedPrice(kOtherProject), QStringLiteral("7"));

        // Back on the first project, the field is loaded from its stored 88.5, not kept from
        // earlier.
        openFromList(frm, kProject);
        QCOMPARE(priceEdit(frm)->text(), QStringLiteral("88.5"));
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // A save that cannot be committed asks whether to leave without the typed values; declined (the
    // default), the window stays open with the typed value in its field.
    void failedSaveOnExitKeepsTheWindowOpen_data() {
        // The non-exclusive lock lets the save read but not commit, so the log holds the
        // save-failed prefix. The exclusive lock refuses the read, so the log holds the select
        // statement.
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<QString>("logged");
        QTest::newRow("commit refused") << false << QStringLiteral("开标一览表保存失败：");
        QTest::newRow("read refused") << true << QStringLiteral("select * from tOpenBidSet where PrjName=?");
    }
    void failedSaveOnExitKeepsTheWindowOpen() {
        QFETCH(bool, exclusive);
        QFETCH(QString, logged);
        addProject(kProject, QStringLiteral("1"));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        frm->scbtnKBYLB->click();
        priceEdit(frm)->setText(QStringLiteral("2"));
        // 200 ms makes the save give up while the lock is still held, instead of waiting it out.
        DM->baseDb()->setBusyTimeout(200); // a lock held longer than the save waits

        ReadLock lock(fixture->file(QStringLiteral("DB/SSTBBase.db")), exclusive);
        scriptedDialogs().nestedLoop = true;
        // Only one Ok is queued, and it confirms the exit question. The leave-unsaved box that
        // follows takes its default button, which is Cancel.
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        QVERIFY(!frm->close());
        QVERIFY(frm->isVisible());
        QCOMPARE(scriptedDialogs().texts().last(), kLeaveUnsaved);
        QCOMPARE(scriptedDialogs().shown.last().buttons, MsgButtons::OkCancel);
        QCOMPARE(scriptedDialogs().shown.last().defaultButton, MsgResult::Cancel);
        QCOMPARE(priceEdit(frm)->text(), QStringLiteral("2"));
        QVERIFY(fixture->todaysLog().contains(logged));
        lock.release();
        // Checked after release, so the read succeeds. The stored value is still "1", which proves
        // nothing was written.
        QCOMPARE(storedPrice(kProject), QStringLiteral("1"));

        // The same refusal keeps "项目信息" closed while the values are not stored.
        ReadLock again(fixture->file(QStringLiteral("DB/SSTBBase.db")), exclusive);
        bool listShown = false;
        QTimer::singleShot(0, frm, [&] {
            if (auto* list = qobject_cast<TfrmPrjInfo*>(QApplication::activeModalWidget())) {
                listShown = true;
                list->btnCloseClick();
            }
        });
        // Cleared so that the single expected text is the save-failed box from this click.
        scriptedDialogs().shown.clear();
        QTest::mouseClick(frm->btn18, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The save failed, so the list never opened and the timer found no modal list.
        QVERIFY(!listShown);
        QCOMPARE(scriptedDialogs().texts(), QStringList{kSaveFailed});
        again.release();

        // With the lock gone, the exit question's Ok is enough. The save succeeds and "2" is
        // stored.
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        QVERIFY(frm->close());
        QCOMPARE(storedPrice(kProject), QStringLiteral("2"));
    }

    // After a failed save the bidder can still leave: confirmed, the window closes without the
    // typed value and the bid document is saved all the same.
    void failedSaveOnExitLetsTheBidderLeave() {
        addProject(kProject, QStringLiteral("1"));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        frm->scbtnTBWJ->click();
        frm->scbtnKBYLB->click();
        frm->SPApplication2->placeSeal(1, QPointF(300, 300)); // saved only by the exit
        priceEdit(frm)->setText(QStringLiteral("2"));
        // The trigger aborts every update on tOpenBidSet, so the save fails at once without any
        // lock or timeout.
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse before update on tOpenBidSet "
                                          "begin select raise(abort, 'refused'); end")));
        scriptedDialogs().shown.clear();
        scriptedDialogs().nestedLoop = true;
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        // Two answers: the first confirms the exit question, the second confirms leaving without
        // the typed value.
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        QVERIFY(frm->close());
        QVERIFY(!frm->isVisible());
        QCOMPARE(scriptedDialogs().texts(), (QStringList{"确定要退出系统吗？", kLeaveUnsaved}));
        QCOMPARE(storedPrice(kProject), QStringLiteral("1"));
        // The seal placed in section 4 is saved even though the table save failed.
        QCOMPARE(PdfSeals::countSeals(bidFile()), 1);
    }

    // The forms of the project opened next cannot be built: a project-information node bears the name
    // of the shown project's bid-opening field. None of the shown project's fields stays, nothing is
    // stored into the new project's rows, and the error is said; the file lists and section 1 are the
    // new project's.
    void formsThatCannotBeBuiltTakeNoValueOfTheProjectBefore() {
        // In the other project, a project-information node is named edtPrice, the same name as the
        // bid-opening control of the project being left. Building the new forms then fails with
        // the name clash.
        addProject(kProject, QStringLiteral("100"));
        addProject(kOtherProject, QStringLiteral("7"));
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tZBSourceInfo(PrjName,NodeName,NodeCaption,NodeData,"
                                          "ControlType) values (?,'edtPrice','项目编号','XM-01',0)"),
                           {kOtherProject}));
        // Built before the clashing row (newest first): it must not stay either.
        QVERIFY(
            DM->ExcSQL(QStringLiteral("insert into tOpenBidSet(PrjName,NodeName,ControlName,ControlCaption,"
                                      "ControlType,DataType,IsTBBJ,NodeData) values "
                                      "(?,'zq','edtTerm','交货期','TRZEdit','',0,'30天')"),
                       {kOtherProject}));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        frm->scbtnKBYLB->click();
        priceEdit(frm)->setText(QStringLiteral("88.5"));

        openFromList(frm, kOtherProject);
        // Exactly one box: the clash error naming edtPrice.
        QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("名为“edtPrice”的组件已经存在")});
        QCOMPARE(sCurPrjName, kOtherProject);
        QVERIFY(!frm->pnledit_XMXX->isHidden());
        // The file grid is empty because the tender row belongs to kProject, and nothing from it
        // may remain after switching to the other project.
        QCOMPARE(frm->cxgrdbtblvw1->model()->rowCount(), 0); // the shown project's tender file is gone
        // Every line edit in the window is checked. On failure, the object name of the edit still
        // holding 88.5 is printed.
        for (const QLineEdit* edit : frm->findChildren<QLineEdit*>())
            QVERIFY2(edit->text() != QStringLiteral("88.5"), qPrintable(edit->objectName()));
        // The project information is the new project's; its bid-opening form is gone in full.
        QVERIFY(priceEdit(frm));
        // The edtPrice found now is the project-information one. It is read-only and holds XM-01
        // from tZBSourceInfo.
        QCOMPARE(priceEdit(frm)->text(), QStringLiteral("XM-01"));
        QVERIFY(priceEdit(frm)->isReadOnly());
        QVERIFY(!frm->findChild<QLineEdit*>(QStringLiteral("edtTerm")));
        // Leaving section 6 and coming back, with no bid-opening form built, must not write
        // anything into the other project's row, which stays "7".
        frm->scbtnZBWJFJ->click();
        frm->scbtnKBYLB->click();
        QCOMPARE(storedPrice(kOtherProject), QStringLiteral("7"));
        QCOMPARE(storedPrice(kProject), QStringLiteral("88.5"));

        openFromList(frm, kProject);
        QCOMPARE(priceEdit(frm)->text(), QStringLiteral("88.5"));
        // Over the whole case, only the clash box was shown; the return to kProject showed
        // nothing.
        QCOMPARE(scriptedDialogs().shown.size(), 1);
    }

    // The same failure as the window first shows: the error is said and the window is still styled
    // and on section 1.
    void formsThatCannotBeBuiltAtTheFirstShow() {
        // The clash is seeded for the opened project itself, so it happens during the first build.
        addProject(kProject, QStringLiteral("100"));
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tZBSourceInfo(PrjName,NodeName,NodeCaption,NodeData,"
                                          "ControlType) values (?,'edtPrice','项目编号','XM-01',0)"),
                           {kProject}));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("名为“edtPrice”的组件已经存在")});
        // The rounded shape on btnsc shows the style pass still ran after the error.
        QCOMPARE(frm->btnsc->Options.ShapeStyle, TscGPButton::scgpRoundedRect);
        QVERIFY(!frm->pnledit_XMXX->isHidden());
        QCOMPARE(frm->scbtnXMXX->Options.NormalColor, TColor::accent);
        frm->scbtnKBYLB->click();
        // No bid-opening form exists, so leaving section 6 stores nothing and "100" stays.
        QCOMPARE(storedPrice(kProject), QStringLiteral("100"));
    }

    // A form whose values cannot be read after it was built (another program took the database
    // between the two reads) is taken away with the error said, so that no switch stores its empty
    // fields.
    void formWhoseValuesCannotBeReadIsTakenAway_data() {
        // Each row refuses reads on one table and names a field from that table's form, which must
        // then be missing from the window, along with the message expected for it.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("project information")
            << "tZBSourceInfo"
            << "xmbh" << QStringLiteral("项目信息读取失败，请重新启动投标文件制作工具");
        QTest::newRow("bid-opening table")
            << "tOpenBidSet"
            << "edtPrice" << QStringLiteral("开标一览表读取失败，请重新启动投标文件制作工具");
    }
    void formWhoseValuesCannotBeReadIsTakenAway() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, message);
        addProject(kProject, QStringLiteral("100"));
        addProject(kOtherProject, QStringLiteral("7"));
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tZBSourceInfo(PrjName,NodeName,NodeCaption,NodeData,"
                                          "ControlType) values (?,'xmbh','项目编号','XM-01',0)"),
                           {kOtherProject}));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        // Created inside the callback, just before btnOpenClick, so it counts only the reads made
        // while opening the other project.
        std::unique_ptr<RefusedRead> refusal;
        whenShown<TfrmPrjInfo>([&](TfrmPrjInfo* list) {
            QAbstractItemModel* model = list->cxgrdbtblvwGrid1DBTableView1->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == kOtherProject)
                    list->cxgrdbtblvwGrid1DBTableView1->selectRow(r);
            // The build reads the rows, the load that follows is refused.
            refusal = std::make_unique<RefusedRead>(DM->baseDb(), table.toUtf8(), 2);
            list->btnOpenClick();
        });
        frm->btn18->click();
        // At least two reads reached the table, so the build's read and the refused load both
        // happened.
        QVERIFY(refusal && refusal->reads() >= 2);
        // Reset before the checks, so storedPrice below can read tOpenBidSet again.
        refusal.reset();
        QCOMPARE(sCurPrjName, kOtherProject);
        QCOMPARE(scriptedDialogs().texts(), QStringList{message});
        // The form that could not be loaded has been removed, so no control with that field name
        // is left.
        QVERIFY(!frm->findChild<QLineEdit*>(field));
        frm->scbtnKBYLB->click();
        // Switching away from section 6 then stores nothing, and the other project keeps "7".
        QCOMPARE(storedPrice(kOtherProject), QStringLiteral("7"));
    }

    // Seals placed in the bid viewer are saved before the project list lets go of the document.
    void sealsPlacedBeforeTheProjectListAreKept() {
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnTBWJ->click();
        frm->SPApplication2->placeSeal(2, QPointF(200, 300));
        whenShown<TfrmPrjInfo>([](TfrmPrjInfo* list) { list->btnCloseClick(); });
        frm->btn18->click();
        // The seal was saved to the file even though the list was only closed.
        QCOMPARE(PdfSeals::countSeals(bidFile()), 1);
        // The viewer has the document open again, and it shows the saved seal.
        QCOMPARE(frm->SPApplication2->ActiveDocument()->SealCount(), 1);
    }

    // A short read lock must make the save wait, not fail. No box is shown and the value is
    // stored.
    void shortLockDoesNotFailTheSave() {
        addProject(kProject, QStringLiteral("1"));
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        priceEdit(frm)->setText(QStringLiteral("3"));
        // A non-exclusive lock, so the window's save can read but has to wait to commit.
        ReadLock lock(fixture->file(QStringLiteral("DB/SSTBBase.db")));
        // Released only once the save waits for it.
        bool met = false;
        // The helper thread waits up to 30 s for the window's writer to be waiting on the file,
        // then releases the lock. `met` records that the save really did wait.
        std::thread releaser([&] {
            met = writerIsWaiting(fixture->file(QStringLiteral("DB/SSTBBase.db")), 30000);
            lock.release();
        });
        // Leaving section 6 triggers the save. The click returns only after the commit went
        // through, so the join that follows does not block for long.
        QTest::mouseClick(frm->scbtnZBWJFJ, Qt::LeftButton);
        releaser.join();
        QVERIFY(met);
        QCOMPARE(storedPrice(kProject), QStringLiteral("3"));
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // Right after opening, the four file-list panels and section 1 are visible.
    void projectLoadShowsFileListsAndFirstSection() {
        TfrmMain* frm = fixture->showWindowOnOpenedProject();
        for (TPanel* p : {frm->pnl6, frm->pnl7, frm->pnl12, frm->pnl13})
            QVERIFY(!p->isHidden());
        QVERIFY(!frm->pnledit_XMXX->isHidden());
        // The two file grids have no text for "no data".
        QVERIFY(frm->cxgrdbtblvw1->noDataText.isEmpty());
        QVERIFY(frm->cxgrdbtblvwGrid4DBTableView1->noDataText.isEmpty());
        // The review-item grid keeps its default text, in the program's language.
        const QString reviewNoData = frm->cxgrdbtblvwGrid1DBTableView1->noDataText;
        QVERIFY(!reviewNoData.isEmpty());
        // The review grid's text must contain no Latin letter. On failure, the text itself is
        // printed.
        QVERIFY2(!reviewNoData.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(reviewNoData));
    }
};

VELMORANT_TEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
