// Adding and removing bid attachments: files in the bid folder and their rows, without a main window.

#include "store/datamodule.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "workspace/bidattachments.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>

namespace {

const QString kProject = QStringLiteral("演示'项目");
const QString kOther = QStringLiteral("其他项目");
const QString kBidFolder = QStringLiteral("Project/演示'项目/TBFile/File/");
const QString kStored = QStringLiteral("Project\\演示'项目\\TBFile\\File\\");

void addRow(const QString& project, const QString& name, int type, const QString& stored) {
    QVERIFY(
        DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values "
                                  "(?,1,?,?,?)"),
                   {project, name, type, stored}));
}

QList<QStringList> fileRows(const ProgramFixture& fx) {
    return dbRows(fx.file("DB/SSTBBase.db"),
                  "select PrjName,FileZTType,FileName,FileType,FilePath,FileBZ from tFile order by rowid");
}

QStringList bidFolderFiles(const ProgramFixture& fx) {
    return QDir(fx.file(kBidFolder)).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestBidAttachments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { scriptedDialogs().clear(); }

    // The bid folder is made when missing; the row names the copy as stored paths do.
    void addCopiesIntoTheBidFolderThenListsIt() {
        ProgramFixture fx;
        fx.writeFile("outside/执照.pdf", "licence copy");
        QVERIFY(BidAttachments::add(kProject, fx.file("outside/执照.pdf"), "营业执照 副本.pdf", 5,
                                    "第一行\n第二行"));
        QCOMPARE(readTestFile(fx.file(kBidFolder + "营业执照 副本.pdf")), QByteArray("licence copy"));
        QCOMPARE(fileRows(fx), (QList<QStringList>{{kProject, "1", "营业执照 副本.pdf", "5",
                                                    kStored + "营业执照 副本.pdf", "第一行\n第二行"}}));
        QCOMPARE(readTestFile(fx.file("outside/执照.pdf")), QByteArray("licence copy"));
    }

    // Nothing is stored, neither file nor row, when the name or the copy fails.
    void addRefusesBadNamesAndMissingSources_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name") << "outside/a.pdf"
                                    << "";
        QTest::newRow("climbs out") << "outside/a.pdf"
                                    << "../a.pdf";
        QTest::newRow("backslash") << "outside/a.pdf"
                                   << "..\\a.pdf";
        QTest::newRow("forbidden character") << "outside/a.pdf"
                                             << "a:b.pdf";
        QTest::newRow("too long") << "outside/a.pdf" << QString(300, QLatin1Char('a'));
        QTest::newRow("missing source") << "outside/missing.pdf"
                                        << "a.pdf";
    }
    void addRefusesBadNamesAndMissingSources() {
        QFETCH(QString, source);
        QFETCH(QString, name);
        ProgramFixture fx;
        fx.writeFile("outside/a.pdf", "a");
        QVERIFY(!BidAttachments::add(kProject, fx.file(source), name, 5, QString()));
        QCOMPARE(fileRows(fx), QList<QStringList>());
        QCOMPARE(bidFolderFiles(fx), QStringList());
        QCOMPARE(QDir(fx.file("Project")).entryList(QDir::Files), QStringList());
    }

    // A file of the name that is there already (another row's, or the bid document) is neither
    // replaced nor, when the add fails, removed.
    void addNeverReplacesAFileOfTheBidFolder() {
        ProgramFixture fx;
        fx.writeFile("outside/a.pdf", "new");
        fx.writeFile(kBidFolder + "a.pdf", "listed");
        QVERIFY(!BidAttachments::add(kProject, fx.file("outside/a.pdf"), "a.pdf", 5, QString()));
        QCOMPARE(readTestFile(fx.file(kBidFolder + "a.pdf")), QByteArray("listed"));
        QCOMPARE(fileRows(fx), QList<QStringList>());
    }

    // A row that cannot be written takes its copy away again: the folder is packed as a whole.
    void addRemovesTheCopyWhenTheRowFails() {
        ProgramFixture fx;
        fx.writeFile("outside/a.pdf", "a");
        QVERIFY(DM->ExcSQL("drop table tFile"));
        QVERIFY(!BidAttachments::add(kProject, fx.file("outside/a.pdf"), "a.pdf", 5, QString()));
        QCOMPARE(bidFolderFiles(fx), QStringList());
    }

    // The rows of the project with the name and kind go, and the file only when it lies in the bid
    // folder.
    void removeDeletesTheFileOfTheBidFolderAndTheMatchingRows_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("bidFileRemoved");
        QTest::newRow("in the bid folder") << kStored + "清单.pdf" << true;
        QTest::newRow("outside the bid folder") << "outside\\清单.pdf" << false;
        QTest::newRow("climbing out") << kStored + "..\\..\\..\\..\\outside\\清单.pdf" << false;
    }
    void removeDeletesTheFileOfTheBidFolderAndTheMatchingRows() {
        QFETCH(QString, stored);
        QFETCH(bool, bidFileRemoved);
        ProgramFixture fx;
        fx.writeFile(kBidFolder + "清单.pdf", "bid folder");
        fx.writeFile("outside/清单.pdf", "outside");
        addRow(kProject, "清单.pdf", 5, stored);
        addRow(kProject, "清单.pdf", 4, kStored + "投标文件_标准.pdf");
        addRow(kOther, "清单.pdf", 5, "Project\\其他项目\\TBFile\\File\\清单.pdf");
        addRow(kProject, "其他.pdf", 5, kStored + "其他.pdf");
        QVERIFY(BidAttachments::remove(kProject, "清单.pdf", stored, "5"));
        QCOMPARE(
            dbRows(fx.file("DB/SSTBBase.db"), "select PrjName,FileName,FileType from tFile order by rowid"),
            (QList<QStringList>{
                {kProject, "清单.pdf", "4"}, {kOther, "清单.pdf", "5"}, {kProject, "其他.pdf", "5"}}));
        QCOMPARE(QFile::exists(fx.file(kBidFolder + "清单.pdf")), !bidFileRemoved);
        QCOMPARE(readTestFile(fx.file("outside/清单.pdf")), QByteArray("outside"));
    }

    // Rows and file go together: a refused delete, or a commit that another reader keeps from
    // completing, leaves both; a file that a row left still names (here the bid document's, named
    // by an attachment row too) stays while its row goes.
    void removeKeepsTheFileWhenTheRowsStayOrAnotherRowNamesIt_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("rowsGone");
        QTest::newRow("delete refused") << "refused" << false << false;
        QTest::newRow("commit refused") << "commit" << false << false;
        QTest::newRow("named by the bid document's row") << "named" << false << true;
        QTest::newRow("named by no other row") << "alone" << true << true;
    }
    void removeKeepsTheFileWhenTheRowsStayOrAnotherRowNamesIt() {
        QFETCH(QString, situation);
        QFETCH(bool, removed);
        QFETCH(bool, rowsGone);
        ProgramFixture fx;
        const QString stored = kStored + (situation == "named" ? "投标文件_标准.pdf" : "附件.pdf");
        fx.writeFile(kBidFolder + stored.section('\\', -1), "kept");
        addRow(kProject, "附件.pdf", 5, stored);
        addRow(kProject, "投标文件_标准.pdf", 4, kStored + "投标文件_标准.pdf");
        if (situation == "refused")
            QVERIFY(DM->ExcSQL(
                "create trigger refuse before delete on tFile begin select raise(abort, 'x'); end"));
        std::unique_ptr<SQLite::Database> reader;
        std::unique_ptr<SQLite::Statement> reading;
        if (situation == "commit") {
            DM->baseDb()->setBusyTimeout(200);
            reader = std::make_unique<SQLite::Database>(
                QFile::encodeName(fx.file("DB/SSTBBase.db")).toStdString());
            reading = std::make_unique<SQLite::Statement>(*reader, "select * from tFile");
            QVERIFY(reading->executeStep());
        }
        QCOMPARE(BidAttachments::remove(kProject, "附件.pdf", stored, "5"), rowsGone);
        reading.reset();
        reader.reset();
        QCOMPARE(QFile::exists(fx.file(kBidFolder + stored.section('\\', -1))), !removed);
        QCOMPARE(dbRows(fx.file("DB/SSTBBase.db"), "select FileName from tFile order by rowid"),
                 (rowsGone ? QList<QStringList>{{"投标文件_标准.pdf"}}
                           : QList<QStringList>{{"附件.pdf"}, {"投标文件_标准.pdf"}}));
        QCOMPARE(QDir(fx.file("Project/演示'项目")).entryList(QDir::Files), QStringList());
    }
};

VELMORANT_TEST_MAIN(TestBidAttachments)
#include "tst_bidattachments.moc"
