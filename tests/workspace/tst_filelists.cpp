// The tender file list (open, export) and the bid attachment list (open, add, delete).

#include "adapters/memtable.h"
#include "platform/components.h"
#include "store/datamodule.h"
#include "store/frmprjinfo.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/openedfiles.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/refusedread.h"
#include "tests/support/workspace/mainwindowfixture.h"
#include "workspace/frmaddfile.h"
#include "workspace/frmmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <QUrl>

namespace {
const QString kProject = QStringLiteral("演示项目");
// Both prefixes end in a backslash, so a file name appended to them forms a stored path directly.
const QString kZB = QStringLiteral("Project\\演示项目\\ZBFile\\File\\");
const QString kTB = QStringLiteral("Project\\演示项目\\TBFile\\File\\");
const QString kOtherProject = QStringLiteral("其他项目");
} // namespace

class TestFileLists : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> fixture;
    TfrmMain* window = nullptr;
    QTemporaryDir outside;

    QString db() const { return fixture->file(QStringLiteral("DB/SSTBBase.db")); }
    // FileName is taken from the last backslash-separated part of the stored path, so a row's name
    // always matches its file.
    void addRow(const QString& project, int ztType, int type, const QString& stored,
                const QString& remark = {}) {
        QVERIFY(DM->ExcSQL(
            QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath,FileBZ) "
                           "values (?,?,?,?,?,?)"),
            {project, ztType, stored.section(QLatin1Char('\\'), -1), type, stored, remark}));
    }
    void writeStored(const QString& stored, const QByteArray& bytes) { fixture->writeFile(stored, bytes); }
    QString outsideFile(const QString& name, const QByteArray& bytes) {
        const QString path = outside.filePath(name);
        QFile file(path);
        // A write that is short or fails aborts the run.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Reads one field of every record in record order, which is the order the list shows.
    static QStringList column(TMemTableEh* table, const QString& field) {
        QStringList values;
        for (int i = 0; i < table->RecordCount(); ++i)
            values.append(table->value(i, field).toString());
        return values;
    }
    QList<QStringList> attachmentRows() const {
        // Bid-side rows of kProject other than the bid document, that is, the attachment list as
        // stored.
        return dbRows(
            db(),
            QStringLiteral("select FileName,FileType,FilePath,FileBZ from tFile where PrjName=? and "
                           "FileZTType=1 and FileType<>4"),
            {kProject});
    }
    // The file buttons act on the view's current row, so the row is made current through column 0.
    void select(TcxGridDBTableView* view, int row) { view->setCurrentIndex(view->model()->index(row, 0)); }
    // Runs "新增" with the dialog driven by `fill`, which ends it.
    void addThroughDialog(const std::function<void(TfrmAddFile*)>& fill) {
        // The handler is registered before the click that opens the dialog.
        whenShown<TfrmAddFile>(fill);
        window->btn11->click();
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<MainWindowFixture>(kProject);
        // The tender side gets one row of each FileType from 0 to 3. Only 招标文件.pdf, the bid
        // document and 资质.pdf get files, so row 1 (投标模板.docx) names a file that does not exist.
        addRow(kProject, 0, 0, kZB + QStringLiteral("招标文件.pdf"), QStringLiteral("正文"));
        addRow(kProject, 0, 1, kZB + QStringLiteral("投标模板.docx"));
        addRow(kProject, 0, 2, kZB + QStringLiteral("图纸.zip"));
        addRow(kProject, 0, 3, kZB + QStringLiteral("其他.txt"));
        addRow(kProject, 1, 4, kTB + QStringLiteral("投标文件_标准.pdf"));
        addRow(kProject, 1, 5, kTB + QStringLiteral("资质.pdf"), QStringLiteral("证书"));
        // The other project's tender row and attachment must never show in kProject's lists.
        addRow(QStringLiteral("其他项目"), 0, 0, QStringLiteral("Project\\其他项目\\ZBFile\\File\\x.pdf"));
        addRow(QStringLiteral("其他项目"), 1, 5, QStringLiteral("Project\\其他项目\\TBFile\\File\\y.pdf"));
        writeStored(kZB + QStringLiteral("招标文件.pdf"), "tender");
        writeStored(kTB + QStringLiteral("投标文件_标准.pdf"), "bid");
        writeStored(kTB + QStringLiteral("资质.pdf"), "licence");
        window = fixture->showWindowOnOpenedProject();
        scriptedDialogs().clear();
    }
    void cleanup() { fixture.reset(); }

    // Each list shows its project's rows with their kind; another kind shows the project's name.
    void listsShowKinds() {
        QCOMPARE(column(window->MemTableEhZBFile, QStringLiteral("FileName")),
                 (QStringList{"招标文件.pdf", "投标模板.docx", "图纸.zip", "其他.txt"}));
        QCOMPARE(column(window->MemTableEhZBFile, QStringLiteral("sFileType")),
                 (QStringList{"招标文件", "投标文件模板", "招标文件其他附件", kProject}));
        QCOMPARE(column(window->MemTableEhZBFile, QStringLiteral("FileBZ")),
                 (QStringList{"正文", "", "", ""}));
        // The bid document never shows among the attachments.
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")), QStringList{"资质.pdf"});
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("sFileType")),
                 QStringList{"投标文件其他附件"});
        QCOMPARE(window->cxgrdbtblvw1->currentIndex().row(), 0);
    }

    // Opening another project whose list cannot be read (another program took the database between
    // two reads) says why, shows the other list of the new project and none of the rows shown before.
    void failedListReadShowsNoRowOfTheProjectBefore_data() {
        // The count of the tFile read that fails, counted from the moment the list's open is
        // started. Reading 1 empties the attachment list and reading 2 the tender list, so the
        // open reads attachments first.
        QTest::addColumn<int>("refusedRead"); // of table tFile from the open on
        QTest::addColumn<QStringList>("tenderFiles");
        QTest::addColumn<QStringList>("attachments");
        QTest::newRow("attachment list") << 1 << QStringList{"x.pdf"} << QStringList{};
        QTest::newRow("tender file list") << 2 << QStringList{} << QStringList{"y.pdf"};
    }
    void failedListReadShowsNoRowOfTheProjectBefore() {
        QFETCH(int, refusedRead);
        QFETCH(QStringList, tenderFiles);
        QFETCH(QStringList, attachments);
        // The other project is registered in tPrjBaseInfo so that it appears in the project list.
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPrjBaseInfo (PrjName,PrjType,PrjWay,PBBF,CreateTime,"
                                          "TypeIndex) values (?,'1','1','1','2024年01月01日','1')"),
                           {kOtherProject}));
        // The window starts on the tender-files section, so the final checks can show that loading
        // moved it to section 1.
        window->scbtnZBWJFJ->click();
        std::unique_ptr<RefusedRead> refusal;
        whenShown<TfrmPrjInfo>([&](TfrmPrjInfo* list) {
            QAbstractItemModel* model = list->cxgrdbtblvwGrid1DBTableView1->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == kOtherProject)
                    list->cxgrdbtblvwGrid1DBTableView1->selectRow(r);
            // The refusal is armed just before the open, so reads made while the list was filled
            // are not counted.
            refusal = std::make_unique<RefusedRead>(DM->baseDb(), "tFile", refusedRead);
            list->btnOpenClick();
        });
        window->btn18->click();
        // The counter reached the refused read, proving the failure really happened during the
        // open.
        QVERIFY(refusal && refusal->reads() >= refusedRead);
        refusal.reset();
        // The current project has switched even though one list failed to load.
        QCOMPARE(sCurPrjName, kOtherProject);
        QCOMPARE(scriptedDialogs().shown.size(), 1);
        QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Error);
        QCOMPARE(column(window->MemTableEhZBFile, QStringLiteral("FileName")), tenderFiles);
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")), attachments);
        QVERIFY(!window->pnledit_XMXX->isHidden()); // the load went on to section 1
        QVERIFY(window->pnledit_ZBWJFJ->isHidden());
    }

    // Buttons and double clicks open the current row's file; a missing file opens nothing.
    void openCurrentFile_data() {
        QTest::addColumn<bool>("tenderSide");
        QTest::addColumn<bool>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opened");
        QTest::newRow("tender button") << true << true << 0 << kZB + "招标文件.pdf";
        QTest::newRow("tender double click") << true << false << 0 << kZB + "招标文件.pdf";
        // Row 1 names a file that was never written, so nothing opens and no message is shown
        // either.
        QTest::newRow("tender file missing") << true << true << 1 << "";
        QTest::newRow("attachment button") << false << true << 0 << kTB + "资质.pdf";
        QTest::newRow("attachment double click") << false << false << 0 << kTB + "资质.pdf";
    }
    void openCurrentFile() {
        QFETCH(bool, tenderSide);
        QFETCH(bool, button);
        QFETCH(int, row);
        QFETCH(QString, opened);
        OpenedFiles files;
        TcxGridDBTableView* view = tenderSide ? window->cxgrdbtblvw1 : window->cxgrdbtblvwGrid4DBTableView1;
        select(view, row);
        if (button)
            (tenderSide ? window->btn4 : window->btn1)->click();
        else
            view->doubleClicked(view->currentIndex());
        // OpenedFiles records the paths the program asked to open. The expected one is the
        // absolute form of the stored path.
        QCOMPARE(files.paths, opened.isEmpty() ? QStringList() : QStringList{fixture->file(opened)});
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    void exportTenderFile_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("message");
        // The target already holds "older". Only a successful export replaces it with the tender
        // file's bytes; "file missing" (row 1) and "cancelled" leave it as it was.
        QTest::newRow("copied over an older file") << 0 << true << "文件导出成功";
        QTest::newRow("file missing") << 1 << true << "文件导出失败";
        QTest::newRow("cancelled") << 0 << false << "";
    }
    void exportTenderFile() {
        QFETCH(int, row);
        QFETCH(bool, chosen);
        QFETCH(QString, message);
        const QString target = outsideFile(QStringLiteral("导出.pdf"), "older");
        select(window->cxgrdbtblvw1, row);
        if (chosen)
            scriptedDialogs().setNextFileName(target);
        window->btn3->click();
        QCOMPARE(scriptedDialogs().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(readTestFile(target),
                 QByteArray(message == QStringLiteral("文件导出成功") ? "tender" : "older"));
        // Exactly one file is in the outside folder, hidden ones included, so the export leaves no
        // working file beside its target.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The proposed name, a typed name and a remark: the file is copied into the bid folder and listed.
    // The remark is stored as the memo holds it, its lines separated by CR LF.
    void addAttachment_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("stored");
        // An empty typed name keeps the name proposed from the picked file, 执照.pdf.
        QTest::newRow("proposed name") << ""
                                       << ""
                                       << "";
        QTest::newRow("typed name and remark") << "营业执照 副本.pdf"
                                               << "第一行\n第二行"
                                               << "第一行\r\n第二行";
        // Each \n of the memo becomes \r\n, the trailing empty line included.
        QTest::newRow("remark ending in an empty line") << ""
                                                        << " 有效期至2027年\n\n"
                                                        << " 有效期至2027年\r\n\r\n";
    }
    void addAttachment() {
        QFETCH(QString, typedName);
        QFETCH(QString, remark);
        QFETCH(QString, stored);
        const QString source = outsideFile(QStringLiteral("执照.pdf"), "licence copy");
        const QString name = typedName.isEmpty() ? QStringLiteral("执照.pdf") : typedName;
        bool styled = false;
        scriptedDialogs().setNextFileName(source);
        addThroughDialog([&](TfrmAddFile* dialog) {
            // The save button must have the rounded shape and the path field must hold focus when
            // the dialog opens.
            styled = dialog->btn2->Options.ShapeStyle == TscGPButton::scgpRoundedRect &&
                     dialog->focusWidget() == dialog->edtFilePath;
            // btn3 runs the file chooser, which takes the queued source and fills in the path and
            // the proposed name.
            dialog->btn3->click();
            if (!typedName.isEmpty())
                dialog->edtFileName->setText(typedName);
            dialog->mmoBZ->setPlainText(remark);
            dialog->btn2->click();
        });
        QVERIFY(styled);
        // After a save the dialog is gone and frmAddFile is null.
        QVERIFY(!frmAddFile);
        QVERIFY(scriptedDialogs().shown.isEmpty());
        // The new row comes after 资质.pdf with type 5 and a stored path in the bid folder. Its
        // remark is exactly the stored form given by the data row.
        QCOMPARE(attachmentRows(), (QList<QStringList>{{"资质.pdf", "5", kTB + "资质.pdf", "证书"},
                                                       {name, "5", kTB + name, stored}}));
        QCOMPARE(readTestFile(fixture->file(kTB + name)), QByteArray("licence copy"));
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")),
                 (QStringList{"资质.pdf", name}));
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("sFileType")),
                 (QStringList{"投标文件其他附件", "投标文件其他附件"}));
    }

    // "保存" refuses, and the dialog stays open until "关闭": nothing is stored.
    void addRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no file chosen") << ""
                                        << "a.pdf"
                                        << "请选择文件"
                                        << "";
        QTest::newRow("file missing") << "missing.pdf"
                                      << "a.pdf"
                                      << "选择文件不存在，请重新选择"
                                      << "";
        // A slash in the name is answered with the path message, not the special-character one,
        // which is why "/" and "\" are missing from the forbidden loop below.
        QTest::newRow("path in the name") << "src.pdf"
                                          << "../a.pdf"
                                          << "文件名不能包含路径，请重新输入"
                                          << "";
        QTest::newRow("empty name") << "src.pdf"
                                    << ""
                                    << "请输入文件名"
                                    << "";
        QTest::newRow("blanks only") << "src.pdf"
                                     << "   "
                                     << "请输入文件名"
                                     << "";
        QTest::newRow("full-width blanks and a tab")
            << "src.pdf" << QStringLiteral("\u3000\t\u3000") << "请输入文件名"
            << "";
        const QString forbidden =
            QStringLiteral("文件名不能包含[/,\\,:,*,?,\",<,>,|]特殊字符，请重新输入文件名");
        for (const char* name : {"a:b.pdf", "a*.pdf", "a?.pdf", "a\"b.pdf", "a<b>.pdf", "a|b.pdf"})
            QTest::addRow("forbidden %s", name) << "src.pdf" << QString::fromUtf8(name) << forbidden << "";
        // 86 CJK characters plus ".pdf" make a 90-character name, which must be refused as too
        // long.
        QTest::newRow("too long") << "src.pdf" << QString(QString(86, QChar(0x6587)) + ".pdf")
                                  << "文件名过长，请重新输入文件名"
                                  << "";
        // Names starting with the prefix of the program's own working files are refused, so an
        // attachment cannot take the name of one.
        QTest::newRow("name of the program's own parts")
            << "src.pdf" << QStringLiteral(".velmorant-Ab12Cd.part")
            << QStringLiteral("文件名不能以“.velmorant-”开头，请重新输入文件名") << "";
        // The bid document's name is refused although it belongs to another kind of row.
        QTest::newRow("name of the bid document") << "src.pdf"
                                                  << "投标文件_标准.pdf"
                                                  << "文件名已存在，请重新输入"
                                                  << "";
        // The clash check ignores letter case: 资质.PDF matches the stored 资质.pdf.
        QTest::newRow("name of another attachment") << "src.pdf"
                                                    << "资质.PDF"
                                                    << "文件名已存在，请重新输入"
                                                    << "";
    }
    void addRefused() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        // src.pdf always exists, while "missing.pdf" is never written.
        outsideFile(QStringLiteral("src.pdf"), "new");
        const QString full = path.isEmpty() ? QString() : outside.filePath(path);
        bool stayedOpen = false;
        addThroughDialog([&](TfrmAddFile* dialog) {
            dialog->edtFilePath->setText(full);
            dialog->edtFileName->setText(name);
            dialog->btn2->click();
            // Visibility is read right after the refused save and before scGPButton1 closes the
            // dialog.
            stayedOpen = dialog->isVisible();
            dialog->scGPButton1->click();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(scriptedDialogs().texts(), QStringList{message});
        // Every refusal here is shown with an empty caption.
        QCOMPARE(scriptedDialogs().shown.first().caption, caption);
        QCOMPARE(attachmentRows().size(), 1);
        QCOMPARE(readTestFile(fixture->file(kTB + QStringLiteral("投标文件_标准.pdf"))), QByteArray("bid"));
        QCOMPARE(readTestFile(fixture->file(kTB + QStringLiteral("资质.pdf"))), QByteArray("licence"));
    }

    // A copy that fails (here a folder stands where the file would go) stores no row and says so.
    void addThatCannotBeStoredIsNotListed() {
        const QString source = outsideFile(QStringLiteral("执照.pdf"), "licence copy");
        // A folder already stands at the copy's target, so the copy into the bid folder cannot be
        // made.
        QVERIFY(QDir().mkpath(fixture->file(kTB + QStringLiteral("执照.pdf"))));
        addThroughDialog([&](TfrmAddFile* dialog) {
            dialog->edtFilePath->setText(source);
            dialog->edtFileName->setText(QStringLiteral("执照.pdf"));
            dialog->btn2->click();
        });
        QCOMPARE(scriptedDialogs().texts(), QStringList{"文件保存失败，未能新增文件"});
        QCOMPARE(attachmentRows().size(), 1);
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")), QStringList{"资质.pdf"});
    }

    // A row that cannot be written takes its copied file away again: the bid folder is packed whole.
    void addWhoseRowFailsLeavesNoFile() {
        const QString source = outsideFile(QStringLiteral("执照.pdf"), "licence copy");
        // The trigger aborts the row's insert after the file has been copied; the check then finds
        // the copied file removed again.
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse before insert on tFile "
                                          "begin select raise(abort, 'refused'); end")));
        addThroughDialog([&](TfrmAddFile* dialog) {
            dialog->edtFilePath->setText(source);
            dialog->edtFileName->setText(QStringLiteral("执照.pdf"));
            dialog->btn2->click();
        });
        QCOMPARE(scriptedDialogs().texts(), QStringList{"文件保存失败，未能新增文件"});
        QVERIFY(!QFile::exists(fixture->file(kTB + QStringLiteral("执照.pdf"))));
        QCOMPARE(attachmentRows().size(), 1);
    }

    // A name stored before the nine characters were refused (an imported project) still names its
    // file in the bid folder: "打开" opens it and "删除" removes it with its own row only, not the
    // row of another kind that bears the same name.
    void deleteFindsTheFileAndOnlyItsRow() {
        // The colon is one of the refused characters, yet a row stored with it must still open and
        // delete its own file.
        const QString name = QStringLiteral("报价:附件.pdf");
        addRow(kProject, 1, 5, kTB + name);
        // A bid-document row (FileType 4) with the same FileName must survive the deletion of the
        // attachment.
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,?,4,?)"),
                           {kProject, name, QString(kTB + QStringLiteral("投标文件_标准.pdf"))}));
        writeStored(kTB + name, "odd name");
        // The list is reloaded so the new row appears; row 0 is 资质.pdf and row 1 the new one.
        window->LoadTBFJList();
        select(window->cxgrdbtblvwGrid4DBTableView1, 1);
        {
            OpenedFiles files;
            window->btn1->click();
            QCOMPARE(files.paths, QStringList{fixture->file(kTB + name)});
        }
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        window->btn10->click();
        QCOMPARE(scriptedDialogs().texts(), QStringList{"确认要删除[" + name + "]文件吗？"});
        QVERIFY(!QFile::exists(fixture->file(kTB + name)));
        // Only the type-4 row still carries the name.
        QCOMPARE(dbRows(db(), QStringLiteral("select FileType from tFile where FileName=?"), {name}),
                 QList<QStringList>{{"4"}});
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")), QStringList{"资质.pdf"});
    }

    void deleteAttachment_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::newRow("confirmed") << MsgResult::Ok;
        QTest::newRow("cancelled") << MsgResult::Cancel;
    }
    void deleteAttachment() {
        QFETCH(MsgResult, answer);
        scriptedDialogs().setNextAnswer(answer);
        window->btn10->click();
        QCOMPARE(scriptedDialogs().texts(), QStringList{"确认要删除[资质.pdf]文件吗？"});
        QCOMPARE(scriptedDialogs().shown.first().caption, QString());
        // The confirmation has an empty caption and OK as its default button.
        QCOMPARE(scriptedDialogs().shown.first().defaultButton, MsgResult::Ok);
        const bool deleted = answer == MsgResult::Ok;
        QCOMPARE(QFile::exists(fixture->file(kTB + QStringLiteral("资质.pdf"))), !deleted);
        QCOMPARE(attachmentRows().size(), deleted ? 0 : 1);
        QCOMPARE(window->MemTableEhMTFile->RecordCount(), deleted ? 0 : 1);
        QVERIFY(QFile::exists(fixture->file(kTB + QStringLiteral("投标文件_标准.pdf"))));
        // This counts type-5 rows over all projects: kProject's 资质.pdf plus kOther's y.pdf make 2,
        // and 1 remains after the deletion.
        QCOMPARE(dbRows(db(), QStringLiteral("select count(*) from tFile where FileType=5")).first().first(),
                 QString::number(deleted ? 1 : 2)); // the other project's attachment stays

        // With the list empty, "删除" asks nothing.
        if (deleted) {
            window->btn10->click();
            QCOMPARE(scriptedDialogs().shown.size(), 1);
        }
    }

    // A file that a row left still names stays: an attachment row that names the bid document's
    // file (as an imported project's row may) goes, and the bid document stays.
    void deleteKeepsAFileThatAnotherRowNames() {
        // An attachment row that names the bid document's file. Deleting it removes the row, but
        // the file stays because the bid document's row still names it.
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,'无害附件.pdf',5,?)"),
                           {kProject, QString(kTB + QStringLiteral("投标文件_标准.pdf"))}));
        window->LoadTBFJList();
        select(window->cxgrdbtblvwGrid4DBTableView1, 1);
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        window->btn10->click();
        QCOMPARE(scriptedDialogs().texts(), QStringList{"确认要删除[无害附件.pdf]文件吗？"});
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")), QStringList{"资质.pdf"});
        QCOMPARE(readTestFile(fixture->file(kTB + QStringLiteral("投标文件_标准.pdf"))), QByteArray("bid"));
    }

    // A row that cannot be deleted keeps its file too, and the bidder is told.
    void deleteWhoseRowFailsKeepsTheFile() {
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse before delete on tFile "
                                          "begin select raise(abort, 'refused'); end")));
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        window->btn10->click();
        // The refused delete is answered with a second message after the confirmation; the file
        // and the listed row remain.
        QCOMPARE(scriptedDialogs().texts(),
                 (QStringList{"确认要删除[资质.pdf]文件吗？", "文件删除失败，请稍后重试"}));
        QCOMPARE(readTestFile(fixture->file(kTB + QStringLiteral("资质.pdf"))), QByteArray("licence"));
        QCOMPARE(attachmentRows().size(), 1);
        QCOMPARE(column(window->MemTableEhMTFile, QStringLiteral("FileName")), QStringList{"资质.pdf"});
    }

    // A row whose stored path leads out of the bid folder loses its row, never that file.
    void deleteKeepsFilesOutsideTheBidFolder() {
        QVERIFY(DM->ExcSQL(QStringLiteral("update tFile set FilePath=? where FileName='资质.pdf'"),
                           {QString(kTB + QStringLiteral("..\\..\\ZBFile\\File\\招标文件.pdf"))}));
        window->LoadTBFJList();
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        window->btn10->click();
        QVERIFY(attachmentRows().isEmpty());
        QCOMPARE(readTestFile(fixture->file(kZB + QStringLiteral("招标文件.pdf"))), QByteArray("tender"));
    }
};

VELMORANT_TEST_MAIN(TestFileLists)
#include "tst_filelists.moc"
