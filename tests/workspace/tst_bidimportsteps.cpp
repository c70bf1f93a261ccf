// The file and database steps of the bid document import, without a main window.

#include "store/datamodule.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "workspace/bidimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>

namespace {

// The quote in the project name breaks any statement that pastes the name into SQL text instead of
// binding it, and it also appears in the folder paths.
const QString kProject = QStringLiteral("演示'项目");
const QString kOther = QStringLiteral("其他项目");
// The folder path uses forward slashes for fx.file; kStoredDocument is the backslash form that
// FilePath holds.
const QString kBidFolder = QStringLiteral("Project/演示'项目/TBFile/File/");
const QString kStoredDocument = QStringLiteral("Project\\演示'项目\\TBFile\\File\\投标文件_标准.pdf");

// `side` goes to FileZTType (0 tender side, 1 bid side) and `type` to FileType (4 the bid
// document, 5 an attachment), as the lists in tst_filelists show them.
void addFileRow(const QString& project, int side, int type, const QString& name, const QString& stored) {
    QVERIFY(
        DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values "
                                  "(?,?,?,?,?)"),
                   {project, side, name, type, stored}));
}

} // namespace

class TestBidImportSteps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the dialog record is reset here; each test that needs files or rows builds its own
    // ProgramFixture.
    void init() { scriptedDialogs().clear(); }

    void wordDocumentsAreKnownByTheirExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("word");
        // Only .doc and .docx count as Word, in any letter case, judged by the file name's suffix.
        // A folder named a.doc, a bare "doc" and .docm do not count.
        QTest::newRow("doc") << "/a/b.doc" << true;
        QTest::newRow("docx upper") << "/a/B.DOCX" << true;
        QTest::newRow("pdf") << "/a/b.pdf" << false;
        QTest::newRow("doc in a folder name only") << "/a.doc/b" << false;
        QTest::newRow("no extension") << "/a/doc" << false;
        QTest::newRow("docm") << "/a/b.docm" << false;
    }
    void wordDocumentsAreKnownByTheirExtension() {
        QFETCH(QString, path);
        QFETCH(bool, word);
        QCOMPARE(BidImport::isWordDocument(path), word);
    }

    void importedDocumentIsTheBidSideRowOfTheProject() {
        ProgramFixture fx;
        // With no row, the result is nullopt. A tender-side row of the same project and a bid-side
        // row of another project still give nullopt.
        QCOMPARE(BidImport::importedDocument(kProject), std::nullopt);
        addFileRow(kProject, 0, 4, "招标侧.pdf", "Project\\x\\招标侧.pdf");
        addFileRow(kOther, 1, 4, "他人.pdf", "Project\\x\\他人.pdf");
        QCOMPARE(BidImport::importedDocument(kProject), std::nullopt);
        addFileRow(kProject, 1, 4, "投标文件_标准.pdf", QString());
        // A matching row with an empty FilePath yields an optional that holds an empty QString,
        // which is distinct from nullopt: the row counts as present even though it names nothing.
        QCOMPARE(BidImport::importedDocument(kProject), std::optional<QString>(QString()));
    }

    // The staged file lies in a hidden journal of the projects folder, never in a project's folder
    // (the bid folder is packed as a whole); it and its journal are gone once the import ends.
    void stagedDocumentLivesInAJournalOnlyWhileTheImportRuns() {
        ProgramFixture fx;
        {
            const BidImport::StagedDocument staged(kProject);
            const QString journal = QFileInfo(staged.path()).absolutePath();
            // The journal folder sits directly in the Project folder, beside the project folders
            // rather than inside one.
            QCOMPARE(QFileInfo(journal).absolutePath(), QDir::cleanPath(fx.file("Project")));
            QVERIFY(QFileInfo(journal).fileName().startsWith(QStringLiteral(".velmorant-journal-")));
            // Constructing the staged document only fixes its path; no file exists until copyFrom
            // succeeds.
            QVERIFY(!QFile::exists(staged.path()));
            fx.writeFile("outside.pdf", "new document");
            QVERIFY(staged.copyFrom(fx.file("outside.pdf")));
            QCOMPARE(readTestFile(staged.path()), QByteArray("new document"));
            // Copying from a source that does not exist returns false.
            QVERIFY(!staged.copyFrom(fx.file("missing.pdf")));
        }
        // Once `staged` is destroyed, Project holds no entry at all, hidden ones included: both
        // the staged file and its journal folder are gone.
        QCOMPARE(QDir(fx.file("Project")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // What the previous row names makes way only when it is a file of the bid folder other than the
    // target; the staged document always ends under the fixed name, its row replaces the project's
    // bid-side document rows and every link of the project is emptied. Other projects and the
    // tender's rows stay as they were.
    void replaceDocumentPutsTheFileInPlaceAndRecordsIt_data() {
        QTest::addColumn<std::optional<QString>>("previous");
        QTest::addColumn<QStringList>("bidFolderAfter");
        const QString folder = QStringLiteral("Project\\演示'项目\\TBFile\\File\\");
        // Every row starts with old.pdf and the previous standard file in the bid folder. Only
        // "other name" expects old.pdf removed. When another row names it (kOther's attachment
        // row), or when the previous path lies outside the bid folder or climbs out of it with
        // ..\, it stays.
        QTest::newRow("none") << std::optional<QString>() << QStringList{"old.pdf", "投标文件_标准.pdf"};
        QTest::newRow("same name") << std::optional<QString>(kStoredDocument)
                                   << QStringList{"old.pdf", "投标文件_标准.pdf"};
        QTest::newRow("other name") << std::optional<QString>(folder + "old.pdf")
                                    << QStringList{"投标文件_标准.pdf"};
        QTest::newRow("other name, named by an attachment row")
            << std::optional<QString>(folder + "old.pdf") << QStringList{"old.pdf", "投标文件_标准.pdf"};
        QTest::newRow("outside the bid folder") << std::optional<QString>(QStringLiteral("outside.pdf"))
                                                << QStringList{"old.pdf", "投标文件_标准.pdf"};
        QTest::newRow("climbing out") << std::optional<QString>(folder + "..\\..\\..\\..\\outside.pdf")
                                      << QStringList{"old.pdf", "投标文件_标准.pdf"};
    }
    void replaceDocumentPutsTheFileInPlaceAndRecordsIt() {
        QFETCH(std::optional<QString>, previous);
        QFETCH(QStringList, bidFolderAfter);
        ProgramFixture fx;
        addRows();
        // The data tag alone tells this row apart, since its `previous` equals that of "other
        // name".
        const bool named = QByteArray(QTest::currentDataTag()).contains("named");
        // This row belongs to kOther, which shows that a row of any project keeps the file.
        if (named)
            addFileRow(kOther, 1, 5, "附件.pdf", "Project\\演示'项目\\TBFile\\File\\old.pdf");
        fx.writeFile(kBidFolder + "old.pdf", "old");
        fx.writeFile(kBidFolder + "投标文件_标准.pdf", "previous standard");
        fx.writeFile("outside.pdf", "outside");
        const BidImport::StagedDocument staged(kProject);
        fx.writeFile("source.pdf", "new document");
        QVERIFY(staged.copyFrom(fx.file("source.pdf")));
        // The display name is recorded as FileName, while the file always lands under
        // kStoredDocument's fixed name.
        QVERIFY(BidImport::replaceDocument(kProject, staged, previous, QStringLiteral("显示的名称.pdf")));
        QStringList after = QDir(fx.file(kBidFolder)).entryList(QDir::Files);
        after.sort();
        bidFolderAfter.sort();
        QCOMPARE(after, bidFolderAfter);
        QCOMPARE(readTestFile(fx.file(kBidFolder + "投标文件_标准.pdf")), QByteArray("new document"));
        QCOMPARE(readTestFile(fx.file("outside.pdf")), QByteArray("outside"));
        // Nothing is left directly in the project folder.
        QCOMPARE(QDir(fx.file("Project/演示'项目")).entryList(QDir::Files), QStringList());
        const QString db = fx.file("DB/SSTBBase.db");
        // Rows naming old.pdf are left out so every data row compares equal. kProject's two
        // earlier bid-side type-4 rows are gone, and the new row comes last with a null remark.
        // The tender-side row, the attachment and kOther's row are unchanged.
        QCOMPARE(dbRows(db, "select PrjName,FileZTType,FileName,FileType,FilePath,FileBZ is null from tFile "
                            "where FilePath not like '%old.pdf' order by rowid"),
                 (QList<QStringList>{{kProject, "0", "招标侧.pdf", "4", "Project\\招标侧.pdf", "1"},
                                     {kProject, "1", "附件.pdf", "5", "Project\\附件.pdf", "1"},
                                     {kOther, "1", "他人.pdf", "4", "Project\\他人.pdf", "1"},
                                     {kProject, "1", "显示的名称.pdf", "4", kStoredDocument, "1"}}));
        // Only kProject's links are emptied; kOther keeps "1,2" and "3".
        QCOMPARE(dbRows(db, "select PrjName,Location from tPassReview order by rowid"),
                 (QList<QStringList>{{kProject, ""}, {kOther, "1,2"}}));
        QCOMPARE(dbRows(db, "select PrjName,Location from tScoringReview order by rowid"),
                 (QList<QStringList>{{kProject, ""}, {kOther, "3"}}));
    }

    // A move or a commit that fails leaves rows and files as they were: the previous document is
    // put back under its name and nothing of the attempt stays in the project's folder.
    void replaceDocumentThatFailsChangesNothing_data() {
        QTest::addColumn<QString>("failure");
        // "move" stages nothing; "folder" puts a non-empty folder where the fixed name would go;
        // "commit" lets every statement run but holds a read open on a second connection so the
        // commit is refused.
        QTest::newRow("nothing staged") << "move";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("commit refused") << "commit";
    }
    void replaceDocumentThatFailsChangesNothing() {
        QFETCH(QString, failure);
        ProgramFixture fx;
        addRows();
        const QString db = fx.file("DB/SSTBBase.db");
        const QString everyRow = QStringLiteral(
            "select 'f',PrjName,FileName,FilePath from tFile union all select 'p',PrjName,Location,'' from "
            "tPassReview union all select 's',PrjName,Location,'' from tScoringReview");
        const QList<QStringList> rowsBefore = dbRows(db, everyRow);
        // The previous document is a file of the bid folder under another name, so a successful
        // replace would remove it. Every row expects it back with its bytes.
        const QString previous = QStringLiteral("Project\\演示'项目\\TBFile\\File\\旧.pdf");
        fx.writeFile(kBidFolder + "旧.pdf", "previous");
        if (failure == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(fx.file(kBidFolder + "投标文件_标准.pdf/inner")));
        {
            const BidImport::StagedDocument staged(kProject);
            if (failure != QLatin1String("move")) {
                fx.writeFile("source.pdf", "new document");
                QVERIFY(staged.copyFrom(fx.file("source.pdf")));
            }
            std::unique_ptr<SQLite::Database> reader;
            std::unique_ptr<SQLite::Statement> reading;
            if (failure == QLatin1String("commit")) {
                // Another connection keeps reading: the statements run, the commit cannot.
                DM->baseDb()->setBusyTimeout(200);
                reader = std::make_unique<SQLite::Database>(QFile::encodeName(db).toStdString());
                reading = std::make_unique<SQLite::Statement>(*reader, "select * from tFile");
                // One step of an unfinished statement keeps the second connection reading until
                // `reading` is destroyed at the end of the block, after replaceDocument has
                // returned.
                QVERIFY(reading->executeStep());
            }
            QVERIFY(!BidImport::replaceDocument(kProject, staged, previous, QStringLiteral("新.pdf")));
        }
        // Every row of tFile and both link tables is identical to before.
        QCOMPARE(dbRows(db, everyRow), rowsBefore);
        QCOMPARE(readTestFile(fx.file(kBidFolder + "旧.pdf")), QByteArray("previous"));
        // Only directories would be left besides 旧.pdf, and entryList(QDir::Files) skips them; no
        // new file is left under the fixed name.
        QCOMPARE(QDir(fx.file(kBidFolder)).entryList(QDir::Files), QStringList{"旧.pdf"});
        QCOMPARE(QDir(fx.file("Project/演示'项目")).entryList(QDir::Files), QStringList());
    }

private:
    static void addRows() {
        // kProject has two bid-side type-4 rows, so replaceDocument must remove more than one. It
        // also has a tender-side row and an attachment that must stay, and kOther has a row of its
        // own.
        addFileRow(kProject, 1, 4, "旧.pdf", "Project\\旧.pdf");
        addFileRow(kProject, 1, 4, "更旧.pdf", "Project\\更旧.pdf");
        addFileRow(kProject, 0, 4, "招标侧.pdf", "Project\\招标侧.pdf");
        addFileRow(kProject, 1, 5, "附件.pdf", "Project\\附件.pdf");
        addFileRow(kOther, 1, 4, "他人.pdf", "Project\\他人.pdf");
        // Both projects get one link in each table, so emptying can be checked per project.
        for (const QString& project : {kProject, kOther}) {
            QVERIFY(DM->ExcSQL(
                "insert into tPassReview(PrjName,psType,psElement,Location) values (?,'a','b','1,2')",
                {project}));
            QVERIFY(DM->ExcSQL(
                "insert into tScoringReview(PrjName,pfType,pfElement,Location) values (?,'c','d','3')",
                {project}));
        }
    }
};

VELMORANT_TEST_MAIN(TestBidImportSteps)
#include "tst_bidimportsteps.moc"
