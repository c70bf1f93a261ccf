// Import of the bid document: a PDF copied, a Word document converted by the real LibreOffice.

#include "platform/components.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "store/datamodule.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/adapters/testdocx.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/platform/testpdf.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/refusedread.h"
#include "tests/support/workspace/mainwindowfixture.h"
#include "ui/frmwaitform.h"
#include "workspace/frmmain.h"
#include "workspace/wordtopdf.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

namespace {
const QString kProject = QStringLiteral("演示项目");
const QString kOther = QStringLiteral("其他项目");
// kProject is the project the fixture opens and the one every import targets; kOther gets the same
// link rows in init, so its rows show whether an import touched anything beyond its own project.
const QString kBidPath = QStringLiteral("Project\\演示项目\\TBFile\\File\\投标文件_标准.pdf");
// The expected dialog texts below are compared literally against what scriptedDialogs recorded, so
// any change to the program's wording must be made here too.
const QString kQuestion = QStringLiteral("投标文件已经存在，确认要重新导入投标文件吗？");
const QString kFailed = QStringLiteral("生成投标文件PDF失败");
const QString kImportFailed = QStringLiteral("投标文件导入失败");
const QString kRefusal = QStringLiteral(
    "检测到尚未安装电子签章，请先安装电子签章,如果已经安装电子签章，请重新启动投标文件制作工具");

// Runs the body with a PATH on which no converter can be found, or only a stand-in that ends
// successfully without writing anything.
struct PathWithoutConverter {
    // The whole PATH while the struct lives. It holds nothing, or only the soffice script when
    // silentConverter is set, so no other directory's converter can be reached.
    QTemporaryDir empty;
    // Captured by the member initialiser, before the constructor body replaces PATH. The
    // destructor puts it back so later tests and rows find the real converter again.
    QByteArray saved = qgetenv("PATH");
    explicit PathWithoutConverter(bool silentConverter = false) {
        if (silentConverter) {
            // The script is named soffice, the program binaryWordDocumentIsConverted starts by
            // name, so a lookup through PATH finds it and runs it.
            QFile script(empty.filePath(QStringLiteral("soffice")));
            // qFatal stops the whole run, so a test cannot pass while believing a script is
            // present that was never written.
            if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexit 0\n") < 0)
                qFatal("cannot write the stand-in converter");
            // The owner-execute bit is needed for the shell to run the script. Without it the
            // lookup would presumably fail like the "no converter" case instead of reaching
            // "writes nothing".
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH is replaced rather than prepended to, so only `empty` is searched.
        qputenv("PATH", empty.path().toUtf8());
    }
    ~PathWithoutConverter() { qputenv("PATH", saved); }
};
} // namespace

// Each test function and data row gets a fresh MainWindowFixture in init, which cleanup drops
// again. Nothing in the database, the files or the window carries over from one row to the next.
class TestBidImport : public QObject {
    Q_OBJECT

private:
    // This owns the program's folder and database for one test; cleanup resets it after every row.
    std::unique_ptr<MainWindowFixture> fixture;
    // Taken from fixture->showWindow() in init and replaced there for each row, so it is only
    // meaningful between init and cleanup.
    TfrmMain* window = nullptr;
    // The picked source files live here, outside the project. This folder lives as long as the
    // test object, so file names are shared by all rows; conversionCodesAndTexts deletes its files
    // first for that reason.
    QTemporaryDir sources;

    QString bidFile() const { return fixture->file(kBidPath); }
    QString db() const { return fixture->file(QStringLiteral("DB/SSTBBase.db")); }
    // Returns the bid-side (FileZTType=1) bid document (FileType=4) rows of kProject. A null
    // FileBZ comes back as "<null>", so a remark that was never set can be told apart from one
    // stored as an empty string.
    QList<QStringList> bidRows() const {
        return dbRows(db(),
                      QStringLiteral("select FileName,FilePath,ifnull(FileBZ,'<null>') from tFile "
                                     "where PrjName=? and FileZTType=1 and FileType=4"),
                      {kProject});
    }
    // Collects the Location values of both link tables for the project, tPassReview rows first.
    // With init's data this gives {"1,2","3"} while the links are intact and {"",""} once an
    // import has emptied them.
    QStringList locations(const QString& project) const {
        QStringList all;
        for (const QString& table : {QStringLiteral("tPassReview"), QStringLiteral("tScoringReview")}) {
            for (const QStringList& row :
                 dbRows(db(),
                        QStringLiteral("select Location from ") + table + QStringLiteral(" where PrjName=?"),
                        {project}))
                all.append(row.first());
        }
        return all;
    }
    // Writes a PDF of the given page count into `sources`; shownPages later compares the viewer's
    // page count with that number.
    QString pdfSource(const QString& name, int pages) {
        const QString path = sources.filePath(name);
        if (!TestPdf::write(path, pages))
            qFatal("cannot write test PDF");
        return path;
    }
    // An imported bid document of 5 pages, shown in section 4.
    void importExisting() {
        // Makes the bid folder before TestPdf::write puts the 5-page document into it.
        QDir().mkpath(QFileInfo(bidFile()).absolutePath());
        QVERIFY(TestPdf::write(bidFile(), 5));
        // The row is inserted directly with FileBZ left out, which is the null that bidRows
        // reports as "<null>".
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,?,4,?)"),
                           {kProject, QStringLiteral("投标文件_标准.pdf"), kBidPath}));
        // Opening section 4 loads the stored document into the viewer. That is what gives
        // shownPages its 5, and what makes the next import a re-import that asks kQuestion.
        window->scbtnTBWJ->click();
        QVERIFY(window->SPApplication2->ActiveDocument());
    }
    int shownPages() const {
        // Returns 0 when no document is active, so a failed display shows up as a wrong count
        // instead of a null dereference.
        ISPDocument* doc = window->SPApplication2->ActiveDocument();
        return doc ? doc->PageCount() : 0;
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<MainWindowFixture>(kProject);
        // Both projects get one preliminary link "1,2" and one scoring link "3". kOther's copies
        // stay as they are in every test, so the tests can check that an import empties only its
        // own project's links.
        for (const QString& project : {kProject, kOther}) {
            QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPassReview (PrjName,psType,psElement,Location) "
                                              "values (?,'资格','营业执照','1,2')"),
                               {project}));
            QVERIFY(
                DM->ExcSQL(QStringLiteral("insert into tScoringReview (PrjName,pfType,pfElement,Location) "
                                          "values (?,'技术','方案','3')"),
                           {project}));
        }
        window = fixture->showWindow();
        // Drops the dialogs recorded while the window started, so texts() and shown list only what
        // the test itself caused.
        scriptedDialogs().clear();
    }
    void cleanup() { fixture.reset(); }

    void refusedWhileViewerMissing() {
        importExisting();
        // With iCheck false, the import is refused with kRefusal before any file dialog opens. The
        // refusal therefore leaves the links and the single row unchanged.
        window->iCheck = false;
        // This test starts the import through the label's "import" link rather than btn5Click, so
        // both entry points are exercised.
        window->scLabel1->linkActivated(QStringLiteral("import"));
        QCOMPARE(scriptedDialogs().texts(), QStringList{kRefusal});
        QCOMPARE(scriptedDialogs().shown.first().caption, MessageTexts::kInfoCaption);
        QVERIFY(scriptedDialogs().fileDialogTitles.isEmpty());
        QCOMPARE(locations(kProject), (QStringList{"1,2", "3"}));
        QCOMPARE(bidRows().size(), 1);
    }

    // The first import asks nothing; a second one asks, OK being the default. Either way the
    // project ends with one bid document row, a copy of the PDF, and no page links.
    void pdfIsCopied_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("first import") << false;
        QTest::newRow("import again") << true;
    }
    void pdfIsCopied() {
        QFETCH(bool, existing);
        if (existing)
            importExisting();
        // The extension is upper case; the file is still treated as a PDF and copied byte for
        // byte, not converted.
        const QString source = pdfSource(QStringLiteral("bid.PDF"), 3);
        // Only the file name is queued. In the "import again" row the question therefore gets its
        // default button, which the checks below require to be OK.
        scriptedDialogs().setNextFileName(source);
        window->btn5Click();

        if (existing) {
            QCOMPARE(scriptedDialogs().texts(), QStringList{kQuestion});
            QCOMPARE(scriptedDialogs().shown.first().buttons, MsgButtons::OkCancel);
            QCOMPARE(scriptedDialogs().shown.first().defaultButton, MsgResult::Ok);
        } else {
            QVERIFY(scriptedDialogs().shown.isEmpty());
        }
        // The row keeps the fixed name rather than bid.PDF, and its remark stays null.
        QCOMPARE(bidRows(), (QList<QStringList>{{"投标文件_标准.pdf", kBidPath, "<null>"}}));
        QCOMPARE(readTestFile(bidFile()), readTestFile(source));
        QCOMPARE(locations(kProject), (QStringList{"", ""}));
        QCOMPARE(locations(kOther), (QStringList{"1,2", "3"}));
        QCOMPARE(window->edtTBFileName->text(), QStringLiteral("投标文件_标准.pdf"));
        // The path field shows where the document was picked from, not where it was stored.
        QCOMPARE(window->edtFilePath->text(), source);
        QCOMPARE(shownPages(), 3);
        QVERIFY(!frmWaitForm);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("atQuestion");
        QTest::newRow("question") << true;
        QTest::newRow("file dialog") << false;
    }
    void cancelChangesNothing() {
        QFETCH(bool, atQuestion);
        importExisting();
        const QByteArray before = readTestFile(bidFile());
        if (atQuestion) {
            // In the "question" row Cancel is queued, together with a file name that must never be
            // asked for. In the "file dialog" row nothing is queued, so the question is accepted
            // and the file dialog opens once but picks nothing.
            scriptedDialogs().setNextAnswer(MsgResult::Cancel);
            scriptedDialogs().setNextFileName(pdfSource(QStringLiteral("new.pdf"), 2));
        }
        window->btn5Click();
        // The count tells the two rows apart: a cancel at the question opens no file dialog, a
        // cancel in the file dialog opens exactly one.
        QCOMPARE(scriptedDialogs().fileDialogTitles.size(), atQuestion ? 0 : 1);
        QCOMPARE(readTestFile(bidFile()), before);
        QCOMPARE(bidRows().size(), 1);
        QCOMPARE(locations(kProject), (QStringList{"1,2", "3"}));
        // The viewer still shows the 5-page document that importExisting loaded.
        QCOMPARE(shownPages(), 5);
    }

    // The stored document's row that cannot be read is no missing document: the failure is said,
    // nothing is asked or picked, and the document, its row and its links stay.
    void unreadableDocumentRowReplacesNothing() {
        importExisting();
        const QByteArray before = readTestFile(bidFile());
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        scriptedDialogs().setNextFileName(pdfSource(QStringLiteral("new.pdf"), 2));
        {
            // While `refusal` is alive, the first read of tFile through the base database fails.
            // The inner scope ends it before the checks read rows through their own connection.
            RefusedRead refusal(DM->baseDb(), "tFile", 1);
            window->scLabel1->linkActivated(QStringLiteral("import"));
        }
        QCOMPARE(scriptedDialogs().shown.size(), 1);
        // The failure message names the database file.
        QVERIFY(scriptedDialogs().texts().first().contains(QStringLiteral("SSTBBase.db")));
        QVERIFY(scriptedDialogs().fileDialogTitles.isEmpty());
        QCOMPARE(readTestFile(bidFile()), before);
        QCOMPARE(bidRows().size(), 1);
        QCOMPARE(locations(kProject), (QStringList{"1,2", "3"}));
    }

    // The statements that record the import run together: when any is refused the import fails
    // with its message and the stored document, its row and its links are as before.
    void refusedRecordKeepsTheDocument_data() {
        // Each row installs a trigger that aborts one of the four statements the import runs.
        // Every row expects the same outcome: the earlier statements are undone along with the
        // refused one.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("old row deleted") << "before delete on tFile";
        QTest::newRow("preliminary links cleared") << "before update on tPassReview";
        QTest::newRow("scoring links cleared") << "before update on tScoringReview";
        QTest::newRow("new row inserted") << "before insert on tFile";
    }
    void refusedRecordKeepsTheDocument() {
        QFETCH(QString, trigger);
        importExisting();
        const QByteArray before = readTestFile(bidFile());
        // raise(abort) fails only the statement the trigger fires on. Anything more that is kept
        // unchanged comes from the import running all four statements together.
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse ") + trigger +
                           QStringLiteral(" begin select raise(abort, 'refused'); end")));
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        scriptedDialogs().setNextFileName(pdfSource(QStringLiteral("new.pdf"), 2));
        window->btn5Click();
        QCOMPARE(scriptedDialogs().texts(), (QStringList{kQuestion, kImportFailed}));
        QCOMPARE(readTestFile(bidFile()), before);
        QCOMPARE(bidRows(), (QList<QStringList>{{"投标文件_标准.pdf", kBidPath, "<null>"}}));
        QCOMPARE(locations(kProject), (QStringList{"1,2", "3"}));
        QCOMPARE(shownPages(), 5);
        // Nothing is left directly in the project's folder; the copy staged for the failed import
        // is gone as well.
        QCOMPARE(QDir(fixture->file(QStringLiteral("Project/演示项目"))).entryList(QDir::Files),
                 QStringList{});
    }

    // A Word document, whatever the letter case of its extension, is converted while the wait
    // window shows and keeps animating.
    void wordDocumentIsConverted() {
        importExisting();
        // The wait window's animation frames are copied into the fixture's Images/Loading, so the
        // window has images to cycle and iImgIndex can rise.
        const QString frames = QStringLiteral(VELMORANT_RESOURCES_DIR "/program/Images/Loading");
        QDir().mkpath(fixture->file(QStringLiteral("Images/Loading")));
        for (const QString& frame : QDir(frames).entryList(QDir::Files))
            QVERIFY(QFile::copy(frames + QLatin1Char('/') + frame,
                                fixture->file(QStringLiteral("Images/Loading/") + frame)));
        // The name has a space and an upper-case .DOCX extension, both of which must still be
        // recognised as Word.
        const QString source = sources.filePath(QStringLiteral("技术 标书.DOCX"));
        // The document has four paragraphs, and the checks below expect a converted PDF of four
        // pages whose text contains the first one.
        QVERIFY(TestDocx::write(source, {"Velmorant bid one", "bid two", "bid three", "bid four"}));
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        scriptedDialogs().setNextFileName(source);
        QString shownText;
        bool shown = false;
        int frameIndex = 0;
        QTimer probe;
        // The probe can only fire while btn5Click runs if the conversion keeps the event loop
        // running. A recorded text, visibility and a frame index above 1 therefore show that the
        // wait window was up and animating.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (frmWaitForm) {
                shownText = frmWaitForm->lbl1->text();
                shown = frmWaitForm->isVisible();
                // qMax keeps the highest frame index seen, since the index may wrap back to a
                // lower frame between two samples.
                frameIndex = qMax(frameIndex, frmWaitForm->iImgIndex);
            }
        });
        // Samples every 100 ms for as long as btn5Click keeps the event loop turning.
        probe.start(100);
        window->btn5Click();
        probe.stop();

        QCOMPARE(shownText, QStringLiteral("正在生成投标文件PDF,请稍候"));
        QVERIFY(shown);
        QVERIFY(frameIndex > 1); // the frame timer ran during the conversion
        // The wait window is gone once the import returns.
        QVERIFY(!frmWaitForm);
        QCOMPARE(scriptedDialogs().texts(), QStringList{kQuestion});
        QCOMPARE(TestDocx::pageCount(bidFile()), 4);
        QVERIFY(TestDocx::text(bidFile()).contains(QStringLiteral("Velmorant bid one")));
        QCOMPARE(bidRows(), (QList<QStringList>{{"投标文件_标准.pdf", kBidPath, "<null>"}}));
        QCOMPARE(shownPages(), 4);
        QCOMPARE(locations(kProject), (QStringList{"", ""}));
    }

    // A failed conversion keeps the project's bid document, its row and its links as they were.
    void failedConversion_data() {
        // "none" empties PATH; "real" keeps the real converter but gives it a broken document;
        // "silent" puts a soffice script that exits 0 and writes no PDF. All three must end with
        // kFailed and the previous document, row and links unchanged.
        QTest::addColumn<QString>("converter");
        QTest::newRow("no converter") << "none";
        QTest::newRow("unreadable document") << "real";
        QTest::newRow("export writes nothing") << "silent";
    }
    void failedConversion() {
        QFETCH(QString, converter);
        importExisting();
        const QByteArray before = readTestFile(bidFile());
        const QString source = sources.filePath(QStringLiteral("bid.doc"));
        // Only the "real" row writes a broken document; the others write a valid one, so their
        // failure comes from the converter alone.
        QVERIFY(converter == QLatin1String("real") ? TestDocx::writeBroken(source)
                                                   : TestDocx::write(source, {"x"}));
        scriptedDialogs().nestedLoop = true;
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        scriptedDialogs().setNextFileName(source);
        {
            // This stays null for "real", so PATH is left alone. The block ends right after the
            // click, which restores PATH before the checks run.
            std::unique_ptr<PathWithoutConverter> path;
            if (converter != QLatin1String("real"))
                path = std::make_unique<PathWithoutConverter>(converter == QLatin1String("silent"));
            window->btn5Click();
        }
        QCOMPARE(scriptedDialogs().texts(), (QStringList{kQuestion, kFailed}));
        QCOMPARE(scriptedDialogs().shown.last().caption, MessageTexts::kInfoCaption);
        QVERIFY(!frmWaitForm);
        QCOMPARE(bidRows(), (QList<QStringList>{{"投标文件_标准.pdf", kBidPath, "<null>"}}));
        QCOMPARE(readTestFile(bidFile()), before);
        QCOMPARE(locations(kProject), (QStringList{"1,2", "3"}));
        // Reopening section 4 proves the kept file still loads and still has 5 pages.
        window->scbtnTBWJ->click();
        QCOMPARE(shownPages(), 5);
        // Nothing of the attempt is left in the project's folders.
        QCOMPARE(QDir(QFileInfo(bidFile()).absolutePath()).entryList(QDir::Files),
                 QStringList{"投标文件_标准.pdf"});
        QCOMPARE(QDir(fixture->file(QStringLiteral("Project/演示项目"))).entryList(QDir::Files),
                 QStringList{});
    }

    // A Word 97 document (the binary .doc format, written here by the converter itself) is
    // converted like a .docx.
    void binaryWordDocumentIsConverted() {
        // There is no importExisting here, so no question is asked and shown must stay empty after
        // the import.
        const QString docx = sources.filePath(QStringLiteral("bid.docx"));
        QVERIFY(TestDocx::write(docx, {"Velmorant binary one", "binary two"}));
        QProcess convert;
        convert.setWorkingDirectory(sources.path());
        // A fresh user profile in a temporary folder is passed through -env:UserInstallation, so
        // this conversion does not share a profile with any other running converter.
        QTemporaryDir profile;
        convert.start(QStringLiteral("soffice"),
                      {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("doc"),
                       QStringLiteral("--outdir"), sources.path(), docx});
        // Allows the conversion up to 180 000 ms, that is 3 minutes.
        QVERIFY(convert.waitForFinished(180000));
        const QString doc = sources.filePath(QStringLiteral("bid.doc"));
        // The compound-file signature of the binary format.
        QVERIFY(readTestFile(doc).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
        scriptedDialogs().setNextFileName(doc);
        window->btn5Click();
        QVERIFY(scriptedDialogs().shown.isEmpty());
        // Two paragraphs were written, so the PDF made from the .doc is expected to have 2 pages.
        QCOMPARE(TestDocx::pageCount(bidFile()), 2);
        QVERIFY(TestDocx::text(bidFile()).contains(QStringLiteral("Velmorant binary one")));
        QCOMPARE(bidRows(), (QList<QStringList>{{"投标文件_标准.pdf", kBidPath, "<null>"}}));
    }

    void conversionCodesAndTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no converter") << "docx" << -2 << "[Error -2] 未安装Office工具，请先安装Office工具";
        QTest::newRow("missing source") << "missing" << -1 << "[Error -1] 打开文档[%1]失败.";
        QTest::newRow("unreadable") << "broken" << -3 << "[Error -3] 打开文档[%1]失败.";
        QTest::newRow("export writes nothing") << "silent" << -4 << "[Error -4] 生成PDF文件失败.";
    }
    void conversionCodesAndTexts() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, text);
        const QString source = sources.filePath(QStringLiteral("源文件.docx"));
        const QString pdf = sources.filePath(QStringLiteral("out.pdf"));
        // Removes whatever an earlier row left in the shared `sources` folder. This is what makes
        // "missing" find no file and lets the final check rely on the PDF not existing.
        QFile::remove(source);
        QFile::remove(pdf);
        if (kind == QLatin1String("docx"))
            QVERIFY(TestDocx::write(source, {"x"}));
        else if (kind == QLatin1String("broken"))
            QVERIFY(TestDocx::writeBroken(source));
        // "silent" needs a valid document, so that the only failure is the export that writes
        // nothing.
        if (kind == QLatin1String("silent"))
            QVERIFY(TestDocx::write(source, {"x"}));
        std::unique_ptr<PathWithoutConverter> path;
        // PATH is replaced only for -2 (empty) and -4 (with the soffice script); -1 and -3 keep
        // the real converter.
        if (code == -2 || code == -4)
            path = std::make_unique<PathWithoutConverter>(code == -4);

        WordAppHandle app;
        WordDocHandle doc;
        // Starts as "stale" so the check proves the message is overwritten, not left as it was.
        QString sMsg = QStringLiteral("stale");
        QCOMPARE(TWordToPDF::WordToPDF(app, doc, source, pdf, sMsg), code);
        const QString expected = text.contains(QLatin1String("%1")) ? text.arg(source) : text;
        QCOMPARE(sMsg, expected);
        QString passed;
        // The window's DocToPDF returns -11 for every one of these failures and hands out the same
        // message WordToPDF produced.
        QCOMPARE(window->DocToPDF(source, pdf, passed), -11);
        QCOMPARE(passed, expected);
        // No PDF is left at the target for any failure.
        QVERIFY(!QFile::exists(pdf));
    }

    // Picking the stored bid document itself keeps it.
    void storedDocumentPickedAgain() {
        importExisting();
        const QByteArray before = readTestFile(bidFile());
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        // The picked file is the stored document itself. The import must leave its bytes, its
        // single row and the 5 shown pages as they were.
        scriptedDialogs().setNextFileName(bidFile());
        window->btn5Click();
        QCOMPARE(readTestFile(bidFile()), before);
        QCOMPARE(bidRows().size(), 1);
        QCOMPARE(shownPages(), 5);
    }
};

VELMORANT_TEST_MAIN(TestBidImport)
#include "tst_bidimport.moc"
