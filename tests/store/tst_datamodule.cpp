/*
 * Exercises the data module against a fixture that lays out a program folder holding a working
 * database and a staging database. The tests cover startup connection failures and their dialogs,
 * bound parameters and number checks, query cursors, statement logging, read errors and read
 * bounds on outside databases, tender and export connections, and renaming the bid document in
 * both databases and on disk. Most tests build a ProgramFixture and then work through the global
 * DM. Tests that pass false to the fixture construct their own TDM so its startup runs inside the
 * test. Before each test, init empties the scripted dialog record, so texts() holds only that
 * test's dialogs.
 */
#include "adapters/apperror.h"
#include "adapters/programfolder.h"
#include "platform/application.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/unwritable.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <functional>
#include <tuple>

class TestDataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so the dialog lists compared below start empty each time.
    void init() { scriptedDialogs().clear(); }

    void missingDatabasesAreReportedInOrderAndNeverCreated() {
        // With false, the fixture leaves construction to this test, so the TDM built below shows
        // its startup dialogs here.
        ProgramFixture fx(false);
        QFile::remove(fx.file("DB/SSTBBase.db"));
        QFile::remove(fx.file("DB/SSTBPack.db"));
        TDM dm;
        // Each missing file gives its own notice first, then the working connection fails, then
        // the staging one, and the comparison checks that exact order.
        QCOMPARE(scriptedDialogs().texts(),
                 QStringList({"缺少数据文件", "缺少数据文件", "连接数据库失败", "连接生成数据库失败"}));
        // The first notice has no caption and an information icon, unlike the error icon that the
        // failure report uses further down.
        QVERIFY(scriptedDialogs().shown.first().caption.isEmpty());
        QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Information);
        QVERIFY(Application::terminateRequested());
        // A failed connection must not leave an empty database where the missing file was.
        QVERIFY(!QFile::exists(fx.file("DB/SSTBBase.db")));
        QVERIFY(!QFile::exists(fx.file("DB/SSTBPack.db")));
        // With no working connection, ExcSQL reports failure by returning false rather than by
        // throwing.
        QVERIFY(!dm.ExcSQL("delete from tFile"));
    }

    void unreadableStagingDatabaseFailsItsConnection() {
        ProgramFixture fx(false);
        // 4096 bytes of 'x' make a staging file that exists but is not a database, so only the
        // staging connection fails and the working database still runs statements.
        fx.writeFile("DB/SSTBPack.db", QByteArray(4096, 'x'));
        TDM dm;
        QCOMPARE(scriptedDialogs().texts(), QStringList({"连接生成数据库失败"}));
        QVERIFY(Application::terminateRequested());
        QVERIFY(dm.ExcSQL("delete from tFile"));
    }

    // A database that cannot be written opens for reading only: refused at start as a failed
    // connection, never taken on to fail every save.
    void databaseThatCannotBeWrittenFailsItsConnection_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("working") << "DB/SSTBBase.db"
                                 << "连接数据库失败";
        QTest::newRow("staging") << "DB/SSTBPack.db"
                                 << "连接生成数据库失败";
    }
    void databaseThatCannotBeWrittenFailsItsConnection() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        ProgramFixture fx(false);
        const Unwritable unwritable(fx.file(file));
        // The test is skipped when the helper cannot take write access away, since an openable
        // file would prove nothing.
        if (!unwritable.made())
            QSKIP("cannot make a file that this user cannot write");
        TDM dm;
        QCOMPARE(scriptedDialogs().texts(), QStringList{message});
        QVERIFY(Application::terminateRequested());
    }

    void findRowTellsAFailedReadFromNoRow() {
        ProgramFixture fx;
        QVERIFY(DM->ExcSQL("insert into tPrjBaseInfo(PrjName) values('甲')"));
        const QString sql = QStringLiteral("select PrjName from tPrjBaseInfo where PrjName=?");
        // findRow has three outcomes, and qryrun stays on the found row so its columns can be read
        // afterwards.
        QCOMPARE(DM->findRow(sql, {QStringLiteral("甲")}), Lookup::Found);
        QCOMPARE(DM->qryrun.asText("PrjName"), QStringLiteral("甲"));
        QCOMPARE(DM->findRow(sql, {QStringLiteral("乙")}), Lookup::Absent);
        QString failure;
        {
            // The inner block limits the forced statement failure to this one findRow call.
            StatementFailer refused(1);
            QCOMPARE(DM->findRow(sql, {QStringLiteral("甲")}, &failure), Lookup::Failed);
        }
        // A failed lookup closes qryrun, so the row from the earlier Found lookup is no longer
        // readable.
        QVERIFY(!DM->qryrun.active());
        QVERIFY2(failure.startsWith(MessageTexts::kWorkingDbReadFailed), qPrintable(failure));
        // The failing statement text reaches the day's log as well as the returned failure text.
        QVERIFY(fx.todaysLog().contains(sql));
        // The tender's values too: a failed read is no tender without the value.
        sCurPrjName = QStringLiteral("甲");
        StatementFailer refused(1);
        // A refused read makes GetBDBH throw DataReadError rather than return an empty lot number.
        QVERIFY_THROWS_EXCEPTION(DataReadError, std::ignore = DM->GetBDBH());
    }

    void textValuesRoundTripUnchanged() {
        ProgramFixture fx;
        // Quotes, a comment marker and semicolons are bound as a parameter and stored as literal
        // text.
        const QString name = QStringLiteral("O'Brien's \"项目\" -- ; drop table tFile;");
        QVERIFY(DM->ExcSQL("insert into tPrjBaseInfo(PrjName, PrjType) values(?, ?)",
                           {name, QStringLiteral("  a\r\nb ")}));
        QVERIFY(DM->RunSQL("select PrjName, PrjType from tPrjBaseInfo where PrjName=?", {name}));
        QVERIFY(!DM->qryrun.eof());
        // The column lookup ignores case, and the blanks and CR LF in the second value come back
        // unchanged.
        QCOMPARE(DM->qryrun.asText("prjname"), name);
        QCOMPARE(DM->qryrun.asText("PrjType"), QStringLiteral("  a\r\nb "));
    }

    void numberColumnsRejectEmptyAndNonNumericText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("digits") << "4" << true;
        // Surrounding blanks are accepted, and the stored number is the trimmed text, so " 5 "
        // stores 5.
        QTest::newRow("blanks around") << " 5 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "abc" << false;
        // Text such as inf and nan is refused even though it names a floating-point value.
        QTest::newRow("infinity") << "inf" << false;
        QTest::newRow("not a number") << "nan" << false;
        QTest::newRow("injection") << "1); delete from tFile; --" << false;
    }
    void numberColumnsRejectEmptyAndNonNumericText() {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        ProgramFixture fx;
        const QString sql = QStringLiteral("insert into tFile(PrjName, FileType) values(?, ?)");
        // Each database is checked on its own, and a rejected value stops the insert before
        // anything is written.
        QCOMPARE(DM->ExcSQL(sql, {QStringLiteral("p"), SqlValue::number(value)}), ok);
        QCOMPARE(DM->ExcSQLPack(sql, {QStringLiteral("p"), SqlValue::number(value)}), ok);
        QVERIFY(DM->RunSQL("select FileType from tFile"));
        // RunSQL reads only one database, so a value accepted by both inserts still shows as a
        // single row.
        QCOMPARE(DM->qryrun.rowCount(), ok ? 1 : 0);
        if (ok)
            QCOMPARE(DM->qryrun.asInteger("FileType"), value.trimmed().toLongLong());
    }

    void onlyExcSqlLogsAFailingStatement() {
        ProgramFixture fx;
        // Failures in ExcSQLPack and RunSQL leave the log untouched; only ExcSQL writes the
        // failing statement.
        QVERIFY(!DM->ExcSQLPack("insert into tNoSuchTable values(1)"));
        QVERIFY(!DM->RunSQL("select * from tNoSuchTable"));
        QVERIFY(fx.todaysLog().isEmpty());
        QVERIFY(!DM->ExcSQL("update tNoSuchTable set a=? where b=?", {QStringLiteral("x'y"), 3}));
        const QString log = fx.todaysLog();
        // The log line holds the time to the millisecond, the 信息: marker, the statement, and then
        // the bound values: text is quoted with its inner quote doubled ('x''y') and numbers
        // appear bare, followed by CR LF.
        static const QRegularExpression line(
            QStringLiteral("^时间:\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d信息:update tNoSuchTable set a=\\? where "
                           "b=\\? -- values: 'x''y', 3\r\n$"));
        QVERIFY2(line.match(log).hasMatch(), qPrintable(log));
        DM->WriteLog(QStringLiteral("第二行"));
        // WriteLog appends to the same day's file, so the two writes give two CR LF endings.
        QCOMPARE(fx.todaysLog().count(QStringLiteral("\r\n")), 2);
    }

    void failedRunSqlLeavesNoRow() {
        ProgramFixture fx;
        QVERIFY(DM->ExcSQL("insert into tFile(PrjName) values('a')"));
        QVERIFY(DM->RunSQL("select * from tFile"));
        QVERIFY(!DM->qryrun.eof());
        // The failed RunSQL replaces the earlier result, leaving qryrun at eof and empty rather
        // than on the old row.
        QVERIFY(!DM->RunSQL("select nope from tFile"));
        QVERIFY(DM->qryrun.eof());
        QVERIFY(DM->qryrun.isEmpty());
    }

    void queryReadsForwardAndReturnsToTheFirstRow() {
        ProgramFixture fx;
        for (int i = 1; i <= 3; ++i)
            QVERIFY(DM->ExcSQL("insert into tControldict(controlname, svalue, Iindex) values('c', ?, ?)",
                               {QString::number(i * 10), 4 - i}));
        DM->qry1.open("select svalue, Iindex from tControldict where controlname=? order by Iindex",
                      {QStringLiteral("c")});
        QStringList seen;
        for (; !DM->qry1.eof(); DM->qry1.next())
            seen << DM->qry1.asText("svalue");
        QCOMPARE(seen, QStringList({"30", "20", "10"}));
        // Rows written meanwhile show when the query goes back to its first row.
        QVERIFY(DM->ExcSQL("insert into tControldict(controlname, svalue, Iindex) values('c', 'new', 0)"));
        // first() runs the query again, so the row written with Iindex 0 now comes first.
        DM->qry1.first();
        QCOMPARE(DM->qry1.asText("svalue"), QStringLiteral("new"));
        QCOMPARE(DM->qry1.asInteger("Iindex"), 0);
        // Reading non-numeric text as an integer throws, and the missing-column read that throws
        // DataReadError further down also counts as an AppError here.
        QVERIFY_THROWS_EXCEPTION(AppError, DM->qry1.asInteger("svalue"));
        QVERIFY_THROWS_EXCEPTION(AppError, DM->qry1.asText("nosuchcolumn"));
        QVERIFY_THROWS_EXCEPTION(AppError, DM->qry1.open("select broken from"));
        // A statement that fails to prepare leaves the query inactive.
        QVERIFY(!DM->qry1.active());
    }

    // A failed read names the database file and the cause, with the library's text after them.
    void readFailuresNameFileAndCause() {
        ProgramFixture fx;
        // The message names the absolute path of the working database file.
        const QString base = QFileInfo(fx.file("DB/SSTBBase.db")).absoluteFilePath();
        const auto failure = [](TQuery& q, const QString& sql) {
            try {
                q.open(sql);
            } catch (const DataReadError& e) {
                return e.message();
            }
            return QStringLiteral("no error");
        };
        QCOMPARE(failure(DM->qry1, "select * from tNoSuch"),
                 "读取文件“" + base + "”失败：文件中缺少所需的数据表或字段（no such table: tNoSuch）");
        DM->qry1.open("select 1 as one");
        QVERIFY_THROWS_EXCEPTION(DataReadError, DM->qry1.asText("two"));
        QCOMPARE(
            DataReadError(base, DataReadError::Cause::Damaged, "database disk image is malformed")
                .messageFor("招标.tFile"),
            QStringLiteral("读取文件“招标.tFile”失败：数据文件已经损坏（database disk image is malformed）"));
    }

    // Reads of a database from outside stop at their bounds; the working database has none.
    void outsideReadsAreBounded() {
        ProgramFixture fx;
        ProgramFixture::createDatabase(fx.file("TempZBFile/Data/SSZBPack.db"));
        QString msg;
        // ConnectZBTempDB returns 0 on success once the file exists.
        QCOMPARE(DM->ConnectZBTempDB(msg), 0);
        DM->qry4.setLimits({3, 100});
        // A second connection writes rows while qry4 stays connected, so each open sees the
        // current contents.
        SQLite::Database db(fx.file("TempZBFile/Data/SSZBPack.db").toStdString(), SQLite::OPEN_READWRITE);
        db.exec("insert into tFile(FileName, FileType) values ('a', 1), ('b', 2), ('c', 3)");
        DM->qry4.open("select * from tFile");
        QCOMPARE(DM->qry4.rowCount(), 3);
        // A fourth row takes the count past the first limit of 3, so reopening throws OverLimit
        // and qry4 is left inactive.
        db.exec("insert into tFile(FileName, FileType) values ('d', 4)");
        const auto cause = [](TQuery& q, const QString& sql) {
            try {
                q.open(sql);
            } catch (const DataReadError& e) {
                return int(e.cause());
            }
            return -1;
        };
        QCOMPARE(cause(DM->qry4, "select * from tFile"), int(DataReadError::Cause::OverLimit));
        QVERIFY(!DM->qry4.active());
        db.exec("delete from tFile");
        db.exec(
            "insert into tFile(FileName, FileBZ) values (hex(zeroblob(26)), 'x'), (hex(zeroblob(26)), 'y')");
        QCOMPARE(cause(DM->qry4, "select FileName from tFile"), int(DataReadError::Cause::OverLimit));
        QCOMPARE(cause(DM->qry4, "select FileBZ, FileType from tFile"), -1);
        DM->DisConnectZBTempDB();

        for (int i = 0; i < 5; ++i)
            QVERIFY(DM->ExcSQL("insert into tFile(PrjName, FileName) values ('p', hex(zeroblob(40)))"));
        DM->qry1.open("select * from tFile");
        QCOMPARE(DM->qry1.rowCount(), 5);
    }

    // The error report tells a failure it does not know in words, the library's text after them.
    void errorReportOfUnknownFailures() {
        // The handler throws from inside event delivery, and the program's error report turns each
        // exception into a dialog.
        struct Throwing : QObject {
            std::function<void()> fail;
            bool event(QEvent*) override {
                fail();
                return true;
            }
        } target;
        QEvent event(QEvent::User);
        target.fail = [] { throw std::bad_alloc(); };
        QCoreApplication::sendEvent(&target, &event);
        target.fail = [] { throw std::runtime_error("basic_string::_M_create"); };
        QCoreApplication::sendEvent(&target, &event);
        // bad_alloc gets the out-of-memory wording; any other exception gets the general wording.
        // In both cases what() follows in brackets.
        QCOMPARE(scriptedDialogs().texts(), QStringList({"内存不足，操作未能完成（std::bad_alloc）",
                                                         "操作未能完成（basic_string::_M_create）"}));
        QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Error);
    }

    void lotNumberAndNameOfTheOpenProject() {
        ProgramFixture fx;
        QVERIFY(DM->ExcSQL(
            "insert into tZBSourceInfo(PrjName, NodeName, NodeData) values('甲', 'bdbh', 'HC-001')"));
        QVERIFY(DM->ExcSQL(
            "insert into tZBSourceInfo(PrjName, NodeName, NodeData) values('乙', 'bdname', '其他')"));
        sCurPrjName = QStringLiteral("甲");
        QCOMPARE(DM->GetBDBH(), QStringLiteral("HC-001"));
        QCOMPARE(DM->GetBDName(), QString());
    }

    void tenderConnectionsNeverCreateFiles() {
        ProgramFixture fx;
        QString msg;
        // A missing tender file gives -1 and the unconnected message, and the connection does not
        // create the file.
        QCOMPARE(DM->ConnectZBTempDB(msg), -1);
        QCOMPARE(msg, MessageTexts::kTenderDbUnconnected);
        QVERIFY(!QFile::exists(fx.file("TempZBFile/Data/SSZBPack.db")));
        sCurPrjName = QStringLiteral("p");
        QCOMPARE(DM->ConnectZBDB(msg), -1);
        QCOMPARE(msg, MessageTexts::kTenderDbUnconnected);

        ProgramFixture::createDatabase(fx.file("TempZBFile/Data/SSZBPack.db"));
        QCOMPARE(DM->ConnectZBTempDB(msg), 0);
        QVERIFY(msg.isEmpty());
        DM->qry4.open("select count(*) as n from tFile");
        QCOMPARE(DM->qry4.asInteger("n"), 0);
        DM->DisConnectZBTempDB();
        // Disconnecting a second time, with nothing open, is accepted.
        DM->DisConnectZBTempDB();

        const QString exportDb = fx.file("Import/STZBPack.db");
        ProgramFixture::createDatabase(exportDb);
        QCOMPARE(DM->ConnectExportDB(exportDb), 0);
        // A second connect while the export database is still open returns -1.
        QCOMPARE(DM->ConnectExportDB(exportDb), -1); // still open
        DM->DisConnectExportDB();
        QCOMPARE(DM->ConnectExportDB(fx.file("Import/absent.db")), -1);
    }

    // Only the file-name part of the stored path changes; a file that already bears the new name is
    // never deleted, and a missing bid document is left alone: both keep the old name.
    void changeTbFileName_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("newNameTaken");
        QTest::addColumn<bool>("oldPresent");
        QTest::addColumn<QString>("expectedName");
        const QString old = QStringLiteral("投标文件_标准.pdf");
        const QString renamed = QStringLiteral("某公司_HC-001.pdf");
        QTest::newRow("unchanged") << "项目'一" << old << false << true << old;
        // After trimming, the name matches the old one, so nothing changes.
        QTest::newRow("unchanged with blanks") << "项目'一"
                                               << "  投标文件_标准.pdf " << false << true << old;
        QTest::newRow("new name") << "项目'一" << renamed << false << true << renamed;
        QTest::newRow("project named like the file") << old << renamed << false << true << renamed;
        // Only the last path component is replaced, even when the project name contains the old
        // file name.
        QTest::newRow("project name holds the file name")
            << "旧投标文件_标准.pdf项目" << renamed << false << true << renamed;
        // A name with a path in it is refused, yet the call still returns true and the old name
        // stays.
        QTest::newRow("path is refused") << "项目'一"
                                         << "../escape.pdf" << false << true << old;
        QTest::newRow("new name taken") << "项目'一" << renamed << true << true << old;
        QTest::newRow("old file missing") << "项目'一" << renamed << false << false << old;
    }
    void changeTbFileName() {
        QFETCH(QString, project);
        QFETCH(QString, newName);
        QFETCH(bool, newNameTaken);
        QFETCH(bool, oldPresent);
        QFETCH(QString, expectedName);
        ProgramFixture fx;
        sCurPrjName = project;
        // Stored paths use backslashes, while the folder check below uses slashes, and fx.file
        // resolves both forms to the same place.
        const QString folder = QStringLiteral("Project\\") + project + QStringLiteral("\\TBFile\\File\\");
        const QString oldStored = folder + QStringLiteral("投标文件_标准.pdf");
        if (oldPresent)
            fx.writeFile(oldStored, "%PDF-1.4 old");
        if (newNameTaken)
            fx.writeFile(folder + newName, "attachment");
        const QString insert = QStringLiteral(
            "insert into tFile(PrjName, FileZTType, FileName, FileType, FilePath) values(?, 1, ?, 4, ?)");
        QVERIFY(DM->ExcSQL(insert, {sCurPrjName, QStringLiteral("投标文件_标准.pdf"), oldStored}));
        // The staging row has no project name and is renamed too, as the loop below checks.
        QVERIFY(DM->ExcSQLPack(insert, {QString(), QStringLiteral("投标文件_标准.pdf"), oldStored}));

        QVERIFY(DM->ChangeTBFileName(newName)); // nothing to rename is no failure

        const QString stored = folder + expectedName;
        // qryrun is closed first, so the module holds no open statement while fresh connections
        // read each file.
        DM->qryrun.close();
        for (const char* db : {"DB/SSTBBase.db", "DB/SSTBPack.db"}) {
            auto connection = TDM::connectFile(fx.file(db));
            // TQuery takes a function that supplies its connection, here the directly opened file.
            TQuery q([&] { return connection.get(); });
            q.open("select FileName, FilePath from tFile");
            QCOMPARE(q.asText("FileName"), expectedName);
            QCOMPARE(q.asText("FilePath"), stored);
        }
        QStringList expectedFiles;
        if (oldPresent)
            expectedFiles.append(expectedName);
        if (newNameTaken)
            expectedFiles.append(newName);
        expectedFiles.sort();
        QCOMPARE(QDir(fx.file(QStringLiteral("Project/") + project + QStringLiteral("/TBFile/File")))
                     .entryList(QDir::Files, QDir::Name),
                 expectedFiles);
        if (oldPresent) {
            // The moved file keeps its content under the new name.
            QFile moved(fx.file(stored));
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), QByteArray("%PDF-1.4 old"));
        }
        if (newNameTaken) {
            QFile kept(fx.file(folder + newName));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("attachment"));
        }
        // Nothing lands directly in Project, and the refused ../ name creates no file outside the
        // folder.
        QCOMPARE(QDir(fx.file("Project")).entryList(QDir::Files), QStringList());
        QVERIFY(!QFile::exists(fx.file("Project/escape.pdf")));
    }

    // A rename whose rows cannot be stored leaves the file, the working database and the staging
    // database as they were, and says so; a failed log write no longer follows a move.
    void failedRenameLeavesFileAndRows_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("working database locked") << "locked";
        QTest::newRow("working database update refused") << "working";
        QTest::newRow("staging database update refused") << "staging";
        QTest::newRow("file cannot be moved") << "move";
        QTest::newRow("commit blocked by a reader") << "commit";
        QTest::newRow("log cannot be written") << "log";
    }
    void failedRenameLeavesFileAndRows() {
        QFETCH(QString, fault);
        ProgramFixture fx;
        sCurPrjName = QStringLiteral("项目'一");
        const QString folder = QStringLiteral("Project\\项目'一\\TBFile\\File\\");
        const QString oldStored = folder + QStringLiteral("投标文件_标准.pdf");
        fx.writeFile(oldStored, "%PDF-1.4 old");
        const QString insert = QStringLiteral(
            "insert into tFile(PrjName, FileZTType, FileName, FileType, FilePath) values(?, 1, ?, 4, ?)");
        QVERIFY(DM->ExcSQL(insert, {sCurPrjName, QStringLiteral("投标文件_标准.pdf"), oldStored}));
        QVERIFY(DM->ExcSQLPack(insert, {QString(), QStringLiteral("投标文件_标准.pdf"), oldStored}));
        const QString base = fx.file("DB/SSTBBase.db");
        const QString pack = fx.file("DB/SSTBPack.db");
        const auto rows = [&] {
            return dbRows(base, QStringLiteral("select FileName,FilePath from tFile")) +
                   dbRows(pack, QStringLiteral("select FileName,FilePath from tFile"));
        };
        const QList<QStringList> before = rows();

        // Another program holds the database, or a trigger refuses the update.
        DM->baseDb()->setBusyTimeout(100);
        SQLite::Database other((fault == "staging" ? pack : base).toStdString(), SQLite::OPEN_READWRITE);
        if (fault == "locked")
            other.exec("begin exclusive");
        if (fault == "working" || fault == "staging" || fault == "log")
            other.exec(
                "create trigger refuse before update on tFile begin select raise(abort, 'refused'); end");
        if (fault == "commit") {
            other.exec("begin");
            // The open read transaction keeps a shared lock, so the working database cannot commit
            // the rename.
            QCOMPARE(other.execAndGet("select count(*) from tFile").getInt(), 1); // holds its read lock
        }
        // A name longer than the file system takes: the rows would take it, the move fails.
        const QString newName =
            fault == "move" ? QString(300, QLatin1Char('x')) : QStringLiteral("某公司.pdf");
        if (fault == "log") {
            QDir(fx.file("Log")).removeRecursively();
            fx.writeFile("Log", "a file where the folder belongs");
            // Replacing the Log folder with a file makes logging the failure throw AppError
            // instead of returning false.
            QVERIFY_THROWS_EXCEPTION(AppError, std::ignore = DM->ChangeTBFileName(newName));
        } else {
            QVERIFY(!DM->ChangeTBFileName(newName));
        }
        if (fault == "locked" || fault == "commit")
            other.exec("rollback");

        // In every fault case, neither database keeps a partial update and the document keeps its
        // old name.
        QCOMPARE(rows(), before);
        QCOMPARE(QDir(fx.file(QStringLiteral("Project/项目'一/TBFile/File"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("投标文件_标准.pdf")});
        if (fault == "working" || fault == "staging")
            QVERIFY(fx.todaysLog().contains(QStringLiteral("update ")));
        // The next rename, with nothing in its way, goes through.
        if (fault != "log" && fault != "move") {
            other.exec("drop trigger if exists refuse");
            QVERIFY(DM->ChangeTBFileName(QStringLiteral("某公司.pdf")));
            QCOMPARE(rows(), (QList<QStringList>{{"某公司.pdf", folder + QStringLiteral("某公司.pdf")},
                                                 {"某公司.pdf", folder + QStringLiteral("某公司.pdf")}}));
        }
    }

    void writeLogCreatesItsFolderAndReportsWhenItCannotWrite() {
        ProgramFixture fx;
        // The first write creates the Log folder and ends the line with CR LF after the 信息:
        // marker.
        DM->WriteLog(QStringLiteral("第一行"));
        QVERIFY(fx.todaysLog().endsWith(QStringLiteral("信息:第一行\r\n")));
        QDir(fx.file("Log")).removeRecursively();
        fx.writeFile("Log", "a file where the folder belongs");
        // When a plain file stands where the Log folder belongs, WriteLog throws AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, DM->WriteLog(QStringLiteral("x")));
    }
};

VELMORANT_TEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
