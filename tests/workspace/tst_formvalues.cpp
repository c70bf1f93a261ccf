/*
 * Qt Test cases for the project-information and bid-opening forms. Each test seeds a FormFixture
 * with rows, builds both forms with buildBothForms, changes widgets, and checks the stored values
 * through fx.stored or savedSourceInfo. Several tests shorten the busy timeout and hold the same
 * SQLite file open on a second connection, or add a trigger that aborts one row, to make a read,
 * update, insert or commit fail. They then check the result value, the log and the dialogs
 * recorded by scriptedDialogs. The last tests call the combo-rule handler, the category matcher
 * and the key filter directly.
 */
#include "adapters/apperror.h"
#include "platform/raizecontrols.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/refusedread.h"
#include "tests/support/store/waitingwriter.h"
#include "tests/workspace/formfixture.h"
#include "workspace/categorymatch.h"
#include "workspace/templateforms.h"

#include <QKeyEvent>
#include <QTextCursor>

#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <thread>

// Qt Test runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the test of the same name.
class TestFormValues : public QObject {
    Q_OBJECT

    static void buildBothForms(FormFixture& fx) {
        // Each box is cleared before its controls are created, so a second call in the same test
        // builds the forms afresh; tests use that second call to see what a reload shows. Loading
        // follows creation because the load fills the controls just created. A QVERIFY failure
        // inside this helper returns only from the helper: the failure is recorded, but the
        // calling test keeps running.
        ClearScrollBox(fx.info);
        QVERIFY(CreateXMXXControls(&fx.owner, true, fx.info));
        QVERIFY(LoadZBSourceInfo(&fx.owner));
        ClearScrollBox(fx.bidOpening);
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        QVERIFY(LoadKBYLB(&fx.owner));
    }

    // Returns the current project's tPrjSourceInfo rows in rowid order, each joined as
    // "NodeName|NodeCaption|NodeData|iType", for example "Col0|Col0标题|旧值|1". It returns an empty
    // list when the query fails.
    static QStringList savedSourceInfo() {
        QStringList rows;
        if (DM->RunSQL("select NodeName, NodeCaption, NodeData, iType from tPrjSourceInfo where PrjName=? "
                       "order by rowid",
                       {sCurPrjName}))
            for (; !DM->qryrun.eof(); DM->qryrun.next())
                rows.append(DM->qryrun.asText("NodeName") + "|" + DM->qryrun.asText("NodeCaption") + "|" +
                            DM->qryrun.asText("NodeData") + "|" + DM->qryrun.asText("iType"));
        return rows;
    }

    // The one-line or many-line field that a class string asks for; null when the form built another kind.
    static QWidget* textField(FormFixture& fx, const QString& classString, const QString& name) {
        if (classString == "TRZMemo")
            return fx.find<TscGPMemo>(name);
        return fx.find<TscGPEdit>(name);
    }
    // Gives the Qt property name that holds the text: "plainText" for a memo and "text" for
    // anything else, including null. One setProperty or property call can then write or read
    // either kind of field.
    static const char* textProperty(const QWidget* field) {
        return qobject_cast<const TscGPMemo*>(field) ? "plainText" : "text";
    }

private Q_SLOTS:
    // Qt Test calls init before every test function and every data row. Clearing the recorded
    // dialogs here means each texts() comparison sees only the dialogs of the current run.
    void init() { scriptedDialogs().clear(); }

    // The two rows come back as a one-line edit and a memo. The memo shows the stored CRLF as a
    // single line feed, and both fields refuse typing.
    void projectInformationIsShownReadOnly() {
        FormFixture fx;
        fx.addInfoRow("xmmc", 0, "一次性耗材采购");
        fx.addInfoRow("xmgk", 1, "第一行\r\n第二行");
        buildBothForms(fx);
        auto* edit = fx.find<TscGPEdit>("xmmc");
        auto* memo = fx.find<TscGPMemo>("xmgk");
        QCOMPARE(edit->text(), QStringLiteral("一次性耗材采购"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("第一行\n第二行"));
        QVERIFY(edit->isReadOnly());
        QVERIFY(memo->isReadOnly());
    }

    // Columns are the widget class, the text put into the field, and the text expected in the
    // database. Edits keep quotes and blanks exactly. In a memo, each typed line feed is stored as
    // CRLF.
    void bidOpeningValuesAreStoredAsTyped_data() {
        QTest::addColumn<QString>("classString");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quotes") << "TRZEdit"
                                << "O'Neil \"甲\""
                                << "O'Neil \"甲\"";
        QTest::newRow("blanks only") << "TRZEdit"
                                     << "   "
                                     << "   ";
        QTest::newRow("blanks around") << "TRZEdit"
                                       << " 12.5 "
                                       << " 12.5 ";
        QTest::newRow("empty") << "TRZEdit"
                               << ""
                               << "";
        // Both line feeds, including the one that makes the empty middle line, become "\r\n", and
        // the blanks around 第三行 are kept.
        QTest::newRow("memo line breaks") << "TRZMemo"
                                          << "第一行\n\n 第三行 "
                                          << "第一行\r\n\r\n 第三行 ";
    }
    void bidOpeningValuesAreStoredAsTyped() {
        QFETCH(QString, classString);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        FormFixture fx;
        // The second row has the same node, Col0, under the project 另一个项目. The later compare
        // against 别的项目 checks that the save changes only the current project's row.
        fx.addBidRow("Col0", classString, "fldCol0", "string", "旧值");
        fx.addBidRow("Col0", classString, "fldCol0", "string", "别的项目", "另一个项目");
        buildBothForms(fx);
        QWidget* field = textField(fx, classString, "fldCol0");
        QVERIFY(field);
        // Writing through the property lets one line cover both the edit and the memo.
        field->setProperty(textProperty(field), typed);

        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), stored);
        QCOMPARE(fx.stored("Col0", "另一个项目"), QStringLiteral("别的项目"));

        // A restart: a fresh data module over the same files, the forms built again.
        delete DM;
        // Because DM is replaced before the rebuild, the value shown afterwards has to be read
        // back from the files. It cannot come from anything the old object held.
        DM = new TDM;
        buildBothForms(fx);
        field = textField(fx, classString, "fldCol0");
        QVERIFY(field);
        // The reloaded field must show the typed text. For the memo row, the stored CRLF therefore
        // has to come back as "\n".
        QCOMPARE(field->property(textProperty(field)).toString(), typed);
        // Unlike the project-information fields, bid-opening fields stay editable after a load.
        QVERIFY(!field->property("readOnly").toBool());
    }

    // A load followed by a save stores exactly what was loaded; once the bidder edits, what the field
    // shows is stored, with its no-break spaces.
    void untouchedValuesSurviveALoadAndASave_data() {
        QTest::addColumn<QString>("classString");
        QTest::addColumn<QString>("value");
        QTest::newRow("memo, no-break space") << "TRZMemo" << QStringLiteral("甲\u00a0乙\r\n丙");
        QTest::newRow("memo, line separator") << "TRZMemo" << QStringLiteral("一\u2028二");
        QTest::newRow("memo, paragraph separator") << "TRZMemo" << QStringLiteral("一\u2029二");
        // An untouched lone line feed is stored back as "\n". Text typed into a memo is stored
        // with CRLF, as the earlier test shows.
        QTest::newRow("memo, lone line feed") << "TRZMemo" << QStringLiteral("一\n二");
        // A long value checks that neither load nor save truncates; the length check at the end
        // depends on this exact size.
        QTest::newRow("edit, 40000 characters") << "TRZEdit" << QString(40000, QLatin1Char('8'));
        QTest::newRow("edit, no-break space") << "TRZEdit" << QStringLiteral("1\u00a0000");
    }
    void untouchedValuesSurviveALoadAndASave() {
        QFETCH(QString, classString);
        QFETCH(QString, value);
        FormFixture fx;
        fx.addBidRow("Col0", classString, "fldCol0", "string", value);
        buildBothForms(fx);
        // Two build-and-save rounds show that the value is stable across repeated round trips, not
        // just after one.
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), value);
        buildBothForms(fx);
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), value);

        QWidget* field = fx.find<QWidget>("fldCol0");
        field->setFocus();
        // The cursor is moved to the end so that the typed "9" is appended, which the endsWith
        // check relies on.
        if (auto* memo = qobject_cast<TscGPMemo*>(field))
            memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral("9"));
        QVERIFY(SaveKBYLB(&fx.owner));
        // Once the bidder edits, a no-break space in the shown text must still reach the database
        // rather than being turned into a plain blank.
        if (value.contains(QChar(0xa0)))
            QVERIFY(fx.stored("Col0").contains(QChar(0xa0)));
        QVERIFY(fx.stored("Col0").endsWith(QLatin1Char('9')));
        QCOMPARE(fx.stored("Col0").size() > 40000, value.size() == 40000);
    }

    // A commit refused (another reader holds the database longer than the save waits) rolls the save
    // back, logs it and reports it; a lock released in time fails nothing.
    void failedCommitIsRolledBackAndReported() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZEdit", "edtCol0", "", "旧值");
        buildBothForms(fx);
        // Saving the project information first gives the baseline row "Col0|Col0标题|旧值|1" that the
        // later savedSourceInfo compare expects to be unchanged.
        QVERIFY(SavePrjSourceInfo(&fx.owner));
        fx.find<TscGPEdit>("edtCol0")->setText("新值");
        // A 100 ms busy timeout makes the save give up quickly instead of waiting out the reader.
        DM->baseDb()->setBusyTimeout(100);
        const QString file = fx.program.file("DB/SSTBBase.db");
        {
            // An open read transaction with a stepped statement keeps this connection's read lock
            // for the whole block. The test expects that lock to stop both saves from committing.
            SQLite::Database reader(QFile::encodeName(file).toStdString(), SQLite::OPEN_READONLY);
            reader.exec("BEGIN");
            SQLite::Statement read(reader, "select * from tOpenBidSet");
            QVERIFY(read.executeStep());
            QVERIFY(!SaveKBYLB(&fx.owner));
            // The reporting variant must show exactly one dialog, the failure text, and must not
            // throw.
            SavePrjSourceInfoAndReport(&fx.owner);
            QCOMPARE(scriptedDialogs().texts(), QStringList{"项目基本信息保存失败"});
        }
        // Read after the reader's block has closed, so the lock is gone. The old value shows that
        // the failed save was rolled back.
        QCOMPARE(fx.stored("Col0"), QStringLiteral("旧值"));
        QVERIFY(fx.program.todaysLog().contains("开标一览表保存失败："));
        QVERIFY(fx.program.todaysLog().contains("项目基本信息保存失败："));
        QCOMPARE(savedSourceInfo(), QStringList{"Col0|Col0标题|旧值|1"});

        // The second half uses a 5000 ms timeout. A lock released within that wait must let the
        // same save succeed.
        DM->baseDb()->setBusyTimeout(5000);
        SQLite::Database reader(QFile::encodeName(file).toStdString(), SQLite::OPEN_READONLY);
        reader.exec("BEGIN");
        // The statement is held in a unique_ptr so the releasing thread can destroy it before the
        // COMMIT ends the read transaction.
        auto read = std::make_unique<SQLite::Statement>(reader, "select * from tOpenBidSet");
        QVERIFY(read->executeStep());
        // Released only once the save waits for it.
        bool met = false;
        // The thread releases the lock only after writerIsWaiting sees a writer blocked on the
        // file, with 30000 as its limit. This proves the save really waited rather than starting
        // after the release. met is read only after join, so the two threads never touch it at the
        // same time.
        std::thread releaser([&] {
            met = writerIsWaiting(file, 30000);
            read.reset();
            reader.exec("COMMIT");
        });
        // This call blocks on the main thread in its busy wait until the thread releases the lock.
        const bool saved = SaveKBYLB(&fx.owner);
        releaser.join();
        QVERIFY(met);
        QVERIFY(saved);
        QCOMPARE(fx.stored("Col0"), QStringLiteral("新值"));
    }

    void chosenItemsAndDatesShowAgainAfterARebuild() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZComboBox", "cmbCol0");
        // The fourth argument chooses the kind of value: "Data" rows are read back as dates and
        // "Time" rows as times.
        fx.addBidRow("Col1", "TRZDateTimeEdit", "dtCol1", "Data");
        fx.addBidRow("Col2", "TRZDateTimeEdit", "dtCol2", "Time");
        fx.addBidRow("Col3", "TRZDateTimeEdit", "dtCol3", "Data");
        fx.addDictItem("cmbCol0", "是", 1);
        fx.addDictItem("cmbCol0", "否", 2);
        buildBothForms(fx);
        QVERIFY(SaveKBYLB(&fx.owner));
        // An unchosen combo and a blank date-time field are both saved as an empty string.
        QCOMPARE(fx.stored("Col0"), QString());
        QCOMPARE(fx.stored("Col1"), QString());

        // Index 1 is the second dictionary item, 否, because the items were added with orders 1 and
        // 2.
        fx.find<TRzComboBox>("cmbCol0")->setCurrentIndex(1);
        fx.find<TRzDateTimeEdit>("dtCol1")->setText("2025年03月01日");
        fx.find<TRzDateTimeEdit>("dtCol2")->setText("09时05分");
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), QStringLiteral("否"));
        QCOMPARE(fx.stored("Col1"), QStringLiteral("2025年03月01日"));
        QCOMPARE(fx.stored("Col2"), QStringLiteral("09时05分"));
        // Col3 is never touched, so it stays empty even though the other fields were saved in the
        // same call.
        QCOMPARE(fx.stored("Col3"), QString());

        buildBothForms(fx);
        QCOMPARE(fx.find<TRzComboBox>("cmbCol0")->currentText(), QStringLiteral("否"));
        // The stored text 2025年03月01日 is read back as the date 2025-03-01, and 09时05分 as 09:05.
        QCOMPARE(fx.find<TRzDateTimeEdit>("dtCol1")->date(), QDate(2025, 3, 1));
        QCOMPARE(fx.find<TRzDateTimeEdit>("dtCol2")->time(), QTime(9, 5));
        QVERIFY(fx.find<TRzDateTimeEdit>("dtCol3")->isBlank());
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), QStringLiteral("否"));
        QCOMPARE(fx.stored("Col1"), QStringLiteral("2025年03月01日"));
        QCOMPARE(fx.stored("Col2"), QStringLiteral("09时05分"));
    }

    // A stored value that the field cannot show (an item not in the list, a date or time in another
    // format) is stored back unchanged while the bidder leaves the field alone; a choice, also one
    // cleared again, replaces it.
    void valuesTheFieldCannotShowAreKeptUntilTouched_data() {
        QTest::addColumn<QString>("classString");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("item not in the list") << "TRZComboBox"
                                              << ""
                                              << "已停用的项"
                                              << "否";
        // The empty third dictionary item makes findText("") find an entry, so choosing "empty" is
        // a real choice that replaces the old value.
        QTest::newRow("item not in the list, empty item chosen") << "TRZComboBox"
                                                                 << ""
                                                                 << "已停用的项"
                                                                 << "";
        // The stored text does not match the form's year-month-day pattern, so the field cannot
        // show it. It must still be written back unchanged.
        QTest::newRow("date in another format") << "TRZDateTimeEdit"
                                                << "Data"
                                                << "2025-03-01"
                                                << "2025年04月02日";
        QTest::newRow("time in another format") << "TRZDateTimeEdit"
                                                << "Time"
                                                << "9:05"
                                                << "10时30分";
    }
    void valuesTheFieldCannotShowAreKeptUntilTouched() {
        QFETCH(QString, classString);
        QFETCH(QString, dataType);
        QFETCH(QString, value);
        QFETCH(QString, chosen);
        FormFixture fx;
        fx.addBidRow("Col0", classString, "fldCol0", dataType, value);
        fx.addDictItem("fldCol0", "是", 1);
        fx.addDictItem("fldCol0", "否", 2);
        fx.addDictItem("fldCol0", "", 3);
        buildBothForms(fx);
        // Two untouched save rounds, with a rebuild between them, must keep the value the field
        // could not show.
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), value);
        buildBothForms(fx);
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), value);

        // Only one lookup finds a widget: find returns null when the object has another type, and
        // the if below relies on that.
        auto* combo = fx.find<TRzComboBox>("fldCol0");
        auto* dateTime = fx.find<TRzDateTimeEdit>("fldCol0");
        if (combo)
            combo->setCurrentIndex(combo->findText(chosen));
        else
            dateTime->setText(chosen);
        QVERIFY(SaveKBYLB(&fx.owner));
        QCOMPARE(fx.stored("Col0"), chosen);
        if (dateTime) {
            // The fixture has only one bid row here, so this update without a where clause
            // restores just Col0.
            QVERIFY(DM->ExcSQL("update tOpenBidSet set NodeData=?", {value}));
            buildBothForms(fx);
            dateTime = fx.find<TRzDateTimeEdit>("fldCol0");
            // Picking a value and then clearing it still counts as a touch, so the save must store
            // an empty string rather than the old value.
            dateTime->setText(chosen); // picked, then cleared again
            dateTime->setBlank(true);
            QVERIFY(SaveKBYLB(&fx.owner));
            QCOMPARE(fx.stored("Col0"), QString());
        }
    }

    // Whichever step of the save fails (the read of the rows, an update, the commit: see
    // failedCommitIsRolledBackAndReported), the save fails, logs the statement and stores nothing.
    void everyFailedStepFailsTheSave_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("logged");
        // A BEGIN EXCLUSIVE on another connection blocks even the save's first select, which then
        // fails after the 100 ms timeout.
        QTest::newRow("read, database locked by another program")
            << "read"
            << "select * from tOpenBidSet where PrjName=?";
        // The trigger refuses only Col1, so other rows' updates in the same save may succeed
        // first. The compare afterwards still requires all three rows to keep 旧值.
        QTest::newRow("update refused") << "update"
                                        << "update tOpenBidSet set NodeData=?";
    }
    void everyFailedStepFailsTheSave() {
        QFETCH(QString, step);
        QFETCH(QString, logged);
        FormFixture fx;
        for (const char* node : {"Col0", "Col1", "Col2"})
            fx.addBidRow(node, "TRZEdit", QStringLiteral("edt") + node, "", "旧值");
        buildBothForms(fx);
        for (const char* node : {"Col0", "Col1", "Col2"})
            fx.find<TscGPEdit>(QStringLiteral("edt") + node)->setText(QStringLiteral("值") + node);
        std::unique_ptr<SQLite::Database> holder;
        if (step == "read") {
            DM->baseDb()->setBusyTimeout(100);
            holder = std::make_unique<SQLite::Database>(
                QFile::encodeName(fx.program.file("DB/SSTBBase.db")).toStdString(), SQLite::OPEN_READWRITE);
            holder->exec("BEGIN EXCLUSIVE");
        } else {
            QVERIFY(DM->ExcSQL("create trigger refuse before update on tOpenBidSet when new.NodeName='Col1' "
                               "begin select raise(abort, 'refused'); end"));
        }
        QVERIFY(!SaveKBYLB(&fx.owner));
        // On failure, QVERIFY2 prints the whole log so the missing statement can be found.
        QVERIFY2(fx.program.todaysLog().contains(logged), qPrintable(fx.program.todaysLog()));
        // The exclusive lock is released before fx.stored reads the rows; otherwise those reads
        // would be blocked too.
        holder.reset();
        for (const char* node : {"Col0", "Col1", "Col2"})
            QCOMPARE(fx.stored(node), QStringLiteral("旧值"));
        QVERIFY(DM->ExcSQL(
            "update tOpenBidSet set NodeData='x' where NodeName='Col0'")); // no transaction left open
    }

    // A load whose read fails says so, and its fields stay as built.
    void failedLoadIsReported() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZEdit", "edtCol0", "", "旧值");
        // Only the bid form is built, and without its load, so the load can be run for the first
        // time under the lock.
        ClearScrollBox(fx.bidOpening);
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        DM->baseDb()->setBusyTimeout(100);
        SQLite::Database holder(QFile::encodeName(fx.program.file("DB/SSTBBase.db")).toStdString(),
                                SQLite::OPEN_READWRITE);
        holder.exec("BEGIN EXCLUSIVE");
        QVERIFY(!LoadKBYLB(&fx.owner));
        // The log line is the statement followed by " -- values:", which shows that the failed
        // read is logged with its parameters.
        QVERIFY(fx.program.todaysLog().contains("select * from tOpenBidSet where PrjName=? -- values:"));
        // While the exclusive lock holds, creating the controls again fails as well, and the field
        // keeps the empty text it was built with.
        QVERIFY(!CreateKBYLBControls(&fx.owner, fx.bidOpening));
        QCOMPARE(fx.find<TscGPEdit>("edtCol0")->text(), QString());
        holder.exec("ROLLBACK");
        // After the rollback, a plain retry of the load fills the existing field without a
        // rebuild.
        QVERIFY(LoadKBYLB(&fx.owner));
        QCOMPARE(fx.find<TscGPEdit>("edtCol0")->text(), QStringLiteral("旧值"));
    }

    // Delivered databases index the bid-opening rows by project and node; an older database without
    // that index saves the same values.
    void bidOpeningSaveWithAndWithoutTheNodeIndex_data() {
        QTest::addColumn<bool>("olderDatabase");
        QTest::newRow("delivered schema") << false;
        QTest::newRow("older database") << true;
    }
    void bidOpeningSaveWithAndWithoutTheNodeIndex() {
        QFETCH(bool, olderDatabase);
        FormFixture fx;
        if (olderDatabase) {
            // Index names are collected first and dropped afterwards, so no drop runs while the
            // index query's results are still being read.
            QVERIFY(
                DM->RunSQL("select name from sqlite_master where type='index' and tbl_name='tOpenBidSet'"));
            QStringList indexes;
            for (; !DM->qryrun.eof(); DM->qryrun.next())
                indexes.append(DM->qryrun.asText("name"));
            for (const QString& index : indexes)
                QVERIFY(DM->ExcSQL(QStringLiteral("drop index ") + index));
            // The older schema keeps an index on PrjName alone.
            QVERIFY(DM->ExcSQL("create index idx_tOpenBidSet_prj on tOpenBidSet (PrjName)"));
        }
        // The query plan's detail text contains "PrjName=? AND NodeName=?" only when SQLite can
        // use an index on both columns. With the PrjName-only index it cannot, so the comparison
        // flips between the two data rows.
        QVERIFY(
            DM->RunSQL("explain query plan update tOpenBidSet set NodeData=? where PrjName=? and NodeName=?",
                       {QString(), sCurPrjName, QString()}));
        QString plan;
        for (; !DM->qryrun.eof(); DM->qryrun.next())
            plan += DM->qryrun.asText("detail");
        QCOMPARE(plan.contains("PrjName=? AND NodeName=?"), !olderDatabase);

        // Forty nodes, each with a row in the current project and one in 另一个项目, give eighty rows.
        // The save must update all forty current rows in either schema and leave the others alone.
        for (int i = 0; i < 40; ++i) {
            const QString node = QStringLiteral("Col%1").arg(i);
            fx.addBidRow(node, "TRZEdit", "edt" + node, "string", "旧值");
            fx.addBidRow(node, "TRZEdit", "edt" + node, "string", "别的项目", "另一个项目");
        }
        buildBothForms(fx);
        for (int i = 0; i < 40; ++i)
            fx.find<TscGPEdit>(QStringLiteral("edtCol%1").arg(i))->setText(QStringLiteral("新值%1").arg(i));
        QVERIFY(SaveKBYLB(&fx.owner));
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(fx.stored(QStringLiteral("Col%1").arg(i)), QStringLiteral("新值%1").arg(i));
            QCOMPARE(fx.stored(QStringLiteral("Col%1").arg(i), "另一个项目"), QStringLiteral("别的项目"));
        }
    }

    void categoryMatch_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("typeIndex");
        QTest::addColumn<bool>("match");
        // The category is a comma-separated list matched item by item and exactly. Blanks are
        // kept, so " 3" matches "1, 3" but "3" does not, and "13" does not contain "3" as an item.
        QTest::newRow("list hit") << "1,3"
                                  << "3" << true;
        QTest::newRow("list miss") << "1,3"
                                   << "2" << false;
        QTest::newRow("blank after comma") << "1, 3"
                                           << "3" << false;
        QTest::newRow("blank kept in item") << "1, 3"
                                            << " 3" << true;
        QTest::newRow("no partial match") << "13"
                                          << "3" << false;
        // Only lowercase "all" matches every type index. "ALL" is an ordinary item that matches
        // only itself.
        QTest::newRow("all") << "all"
                             << "7" << true;
        QTest::newRow("ALL is an item") << "ALL"
                                        << "7" << false;
        QTest::newRow("ALL as category") << "ALL"
                                         << "ALL" << true;
        // An empty item at the start or between commas matches an empty index. An empty item after
        // a trailing comma does not, and an empty category matches nothing.
        QTest::newRow("empty item between commas") << "1,,3"
                                                   << "" << true;
        QTest::newRow("trailing comma") << "1,"
                                        << "" << false;
        QTest::newRow("leading comma") << ",1"
                                       << "" << true;
        QTest::newRow("empty category") << ""
                                        << "" << false;
    }
    void categoryMatch() {
        QFETCH(QString, category);
        QFETCH(QString, typeIndex);
        QFETCH(bool, match);
        QCOMPARE(IsCategoryMatch(category, typeIndex), match);
    }

    void projectInformationSaveCollectsRulesThenBidOpening() {
        FormFixture fx;
        // Values are trimmed before saving: "  张三 \t" is stored as "张三", and the memo text " 一\n二
        // " is stored as "一\r\n二".
        fx.addInfoRow("lxr", 0, "  张三 \t");
        fx.addInfoRow("dz", 1, "");
        fx.addRule("lxr", "lxr", "TRZEdit", "", "", "all");
        // With the fixture's project, a rule with category "1,2" is not collected, while the "1,3"
        // rule for dz is.
        fx.addRule("skip", "lxr", "TRZEdit", "", "", "1,2");
        // A rule whose control is missing and a rule whose kind is TRZLabel are both left out of
        // the expected rows.
        fx.addRule("nofield", "missing", "TRZEdit", "", "", "all");
        fx.addRule("dz", "dz", "TRZMemo", "", "", "1,3");
        fx.addRule("kind", "lxr", "TRZLabel", "", "", "all");
        fx.addBidRow("Col0", "TRZEdit", "edtCol0", "float", "12.5");
        // Bid rows are trimmed too, so "\r\n甲'乙\r\n" is stored as "甲'乙", with the quote kept, and
        // with iType 1.
        fx.addBidRow("Col1", "TRZMemo", "mmoCol1", "", "\r\n甲'乙\r\n");
        buildBothForms(fx);
        fx.find<TscGPMemo>("dz")->setPlainText(" 一\n二 ");
        // The 'old' row is absent from the expected list, so a save replaces all of the project's
        // rows rather than adding to them.
        QVERIFY(DM->ExcSQL("insert into tPrjSourceInfo(PrjName,NodeName,iType) values(?,'old',0)",
                           {sCurPrjName}));

        QVERIFY(SavePrjSourceInfo(&fx.owner));
        QCOMPARE(savedSourceInfo(), QStringList({"dz|dz标题|一\r\n二|0", "lxr|lxr标题|张三|0",
                                                 "Col0|Col0标题|12.5|1", "Col1|Col1标题|甲'乙|1"}));
    }

    // Whichever step of the project-information save fails (emptying the project's rows, reading the
    // rules or the bid-opening rows, an insert), the save fails and the earlier rows stay.
    void failedProjectInformationSaveKeepsTheEarlierRows_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("insert refused") << "insert";
        QTest::newRow("delete refused") << "delete";
        QTest::newRow("rules not read") << "tBaseInfoMode";
        QTest::newRow("bid-opening rows not read") << "tOpenBidSet";
    }
    void failedProjectInformationSaveKeepsTheEarlierRows() {
        QFETCH(QString, step);
        FormFixture fx;
        fx.addBidRow("Col0", "TRZEdit", "edtCol0", "", "a");
        fx.addBidRow("Col1", "TRZEdit", "edtCol1", "", "b");
        buildBothForms(fx);
        QVERIFY(SavePrjSourceInfo(&fx.owner));
        const QStringList before = savedSourceInfo();
        QCOMPARE(before.size(), 2);

        fx.find<TscGPEdit>("edtCol0")->setText("changed");
        if (step == "insert" || step == "delete") {
            // An insert trigger checks new.NodeName and a delete trigger checks old.NodeName. The
            // delete case works because the first save already stored a Col1 row.
            QVERIFY(DM->ExcSQL(
                QStringLiteral("create trigger refuse before %1 on tPrjSourceInfo when %2.NodeName='Col1' "
                               "begin select raise(abort, 'refused'); end")
                    .arg(step, step == "insert" ? "new" : "old")));
            SavePrjSourceInfoAndReport(&fx.owner);
            // The trigger is dropped so that the final retry below can succeed.
            QVERIFY(DM->ExcSQL("drop trigger refuse"));
        } else {
            // The step name doubles as the table name passed to RefusedRead, and the test expects
            // exactly one read of that table.
            RefusedRead refusal(DM->baseDb(), step.toUtf8(), 1);
            SavePrjSourceInfoAndReport(&fx.owner);
            QCOMPARE(refusal.reads(), 1);
        }
        QCOMPARE(scriptedDialogs().texts(), QStringList{"项目基本信息保存失败"});
        QCOMPARE(savedSourceInfo(), before);

        // With nothing refused, the same call now succeeds. Its dialog has an empty caption and an
        // information icon, and Col0 carries the changed value.
        SavePrjSourceInfoAndReport(&fx.owner);
        QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("项目基本信息保存成功"));
        QVERIFY(scriptedDialogs().shown.last().caption.isEmpty());
        QCOMPARE(scriptedDialogs().shown.last().icon, MsgIcon::Information);
        QCOMPARE(savedSourceInfo().first(), QStringLiteral("Col0|Col0标题|changed|1"));
    }

    void comboChoiceGovernsItsField_data() {
        QTest::addColumn<QString>("governedType");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("editable");
        // Choice 0 is "Other", the first rule's value, so the field becomes editable. "Domestic"
        // leaves it read-only even though the second rule names it. Lowercase "other" shows that
        // the match is case-sensitive. In every case the field is emptied.
        QTest::newRow("edit, connect value") << "TRZEdit" << 0 << true;
        QTest::newRow("edit, other value") << "TRZEdit" << 1 << false;
        QTest::newRow("edit, other case") << "TRZEdit" << 2 << false;
        QTest::newRow("memo, connect value") << "TRZMemo" << 0 << true;
        QTest::newRow("memo, other value") << "TRZMemo" << 1 << false;
    }
    void comboChoiceGovernsItsField() {
        QFETCH(QString, governedType);
        QFETCH(int, choice);
        QFETCH(bool, editable);
        FormFixture fx;
        fx.addBidRow("Col0", "TRZComboBox", "cmbJK");
        fx.addBidRow("Col1", governedType, "fldJK", "", "原值");
        fx.addDictItem("cmbJK", "Other", 1);
        fx.addDictItem("cmbJK", "Domestic", 2);
        fx.addDictItem("cmbJK", "other", 3);
        fx.addRule("jk", "fldJK", governedType, "cmbJK", "Other");
        fx.addRule("jk2", "fldJK", governedType, "cmbJK", "Domestic"); // only the first rule counts
        buildBothForms(fx);
        auto* combo = fx.find<TRzComboBox>("cmbJK");
        QWidget* field = textField(fx, governedType, "fldJK");
        QVERIFY(field);
        // A second round checks that a repeated choice behaves the same, including when the field
        // is already read-only from the first round.
        for (int round = 0; round < 2; ++round) {
            field->setProperty(textProperty(field), "typed");
            combo->setCurrentIndex(choice);
            // setCurrentIndex does not emit activated, which Qt emits only for choices made by the
            // user. Emitting it here reaches whatever the form connected to that signal.
            Q_EMIT combo->activated(choice);
            QCOMPARE(field->property(textProperty(field)).toString(), QString());
            QCOMPARE(field->property("readOnly").toBool(), !editable);
        }
    }

    void comboWithoutUsableRuleChangesNothing_data() {
        QTest::addColumn<QString>("ruleTarget");
        QTest::addColumn<QString>("ruleType");
        // The rows cover a rule that cannot be applied: no rule at all, an empty control name, a
        // control that does not exist, and a control type that differs from the field's.
        QTest::newRow("no rule") << ""
                                 << "";
        QTest::newRow("empty control name") << "-"
                                            << "TRZEdit";
        QTest::newRow("field missing") << "missing"
                                       << "TRZEdit";
        QTest::newRow("other control type") << "edtCol1"
                                            << "TRZComboBox";
    }
    void comboWithoutUsableRuleChangesNothing() {
        QFETCH(QString, ruleTarget);
        QFETCH(QString, ruleType);
        FormFixture fx;
        fx.addBidRow("Col0", "TRZComboBox", "cmbCol0");
        fx.addBidRow("Col1", "TRZEdit", "edtCol1", "", "原值");
        fx.addDictItem("cmbCol0", "是", 1);
        if (!ruleTarget.isEmpty())
            fx.addRule("r", ruleTarget == "-" ? QString() : ruleTarget, ruleType, "cmbCol0", "是");
        buildBothForms(fx);
        auto* combo = fx.find<TRzComboBox>("cmbCol0");
        combo->setCurrentIndex(0);
        // The handler is called directly, so the edit keeping 原值 and staying editable shows that
        // an unusable rule is ignored without failing.
        ComboBox1Select(&fx.owner, combo);
        QCOMPARE(fx.find<TscGPEdit>("edtCol1")->text(), QStringLiteral("原值"));
        QVERIFY(!fx.find<TscGPEdit>("edtCol1")->isReadOnly());
    }

    void ruleNamingANonControlFails() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZComboBox", "cmbCol0");
        fx.addDictItem("cmbCol0", "是", 1);
        fx.addRule("r", "tmrCheck", "TRZEdit", "cmbCol0", "是");
        buildBothForms(fx);
        // The timer is given the rule's control name and parented to the owner, so the rule's name
        // lookup finds an object that is not a control, and the handler is expected to throw
        // AppError.
        auto* timer = new QTimer(&fx.owner);
        timer->setObjectName("tmrCheck");
        auto* combo = fx.find<TRzComboBox>("cmbCol0");
        combo->setCurrentIndex(0);
        QVERIFY_THROWS_EXCEPTION(AppError, ComboBox1Select(&fx.owner, combo));
    }

    void keyFilter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // true means EditOnKeyPress drops the key. Digits, the full stop, backspace, delete and
        // arrows pass; letters, minus, blank, comma and a full-width digit sent with key 0 are
        // dropped.
        QTest::addColumn<bool>("dropped");
        QTest::newRow("digit") << int(Qt::Key_7) << "7" << false;
        QTest::newRow("full stop") << int(Qt::Key_Period) << "." << false;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << false;
        QTest::newRow("delete") << int(Qt::Key_Delete) << "" << false;
        QTest::newRow("arrow") << int(Qt::Key_Left) << "" << false;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << true;
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << true;
        QTest::newRow("blank") << int(Qt::Key_Space) << " " << true;
        QTest::newRow("comma") << int(Qt::Key_Comma) << "," << true;
        QTest::newRow("full-width digit") << 0 << "１" << true;
    }
    void keyFilter() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, dropped);
        // The event has no target widget, so the filter's answer depends only on the key and its
        // text.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCOMPARE(EditOnKeyPress(&event), dropped);
    }
};

// The .moc include that follows supplies the meta-object code for TestFormValues, which is
// declared with Q_OBJECT inside this .cpp file.
VELMORANT_TEST_MAIN(TestFormValues)
#include "tst_formvalues.moc"
