// The completeness checks on the open project's rows.

#include "package/completenesschecks.h"
#include "store/datamodule.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/refusedread.h"

#include <QFile>
#include <QScopeGuard>
#include <functional>

namespace {
// The project name holds an apostrophe and non-ASCII text, so every check runs against a name that
// must survive quoting in SQL.
const QString kProject = QStringLiteral("华康's 项目");

// The caption fills both NodeName and ControlCaption. isTBBJ set to 1 marks the row that CheckTBBJ
// treats as the bid price.
void addOpenBidRow(const QString& caption, const QString& data, int isTBBJ = 0) {
    // Inside this void helper a failed QVERIFY returns from the helper only; the test is still
    // marked failed, but the caller goes on.
    QVERIFY(
        DM->ExcSQL(QStringLiteral("insert into tOpenBidSet(PrjName,NodeName,ControlCaption,IsTBBJ,NodeData) "
                                  "values (?,?,?,?,?)"),
                   {kProject, caption, caption, isTBBJ, data}));
}
} // namespace

class TestCompletenessChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

private Q_SLOTS:
    // A fresh fixture for each test keeps rows from one test out of the next. sCurPrjName selects
    // which project's rows the checks read.
    void init() {
        m_program = std::make_unique<ProgramFixture>();
        sCurPrjName = kProject;
    }
    void cleanup() { m_program.reset(); }

    // Surrounding blanks, a sign, an exponent and a leading or trailing point are accepted.
    // Separators, units, full-width digits, empty text and an exponent with no digits are
    // rejected.
    void bidPriceNumberTest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("decimal with blanks") << " 1250.50 " << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("signed") << "-12" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("trailing point") << "5." << true;
        QTest::newRow("thousands separator") << "1,250.50" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("exponent without digits") << "1e" << false;
        QTest::newRow("currency") << QStringLiteral("1250元") << false;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false;
    }
    void bidPriceNumberTest() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(BidChecks::isValidBidPrice(text), valid);
    }

    void bidOpeningTable_data() {
        QTest::addColumn<QStringList>("data"); // caption A, caption B, price
        QTest::addColumn<int>("kbylb");
        QTest::addColumn<QString>("kbylbMsg");
        QTest::addColumn<int>("tbbj");
        QTest::addColumn<QString>("tbbjMsg");
        const QString priceText =
            QStringLiteral("[报价]此项为投标报价项只限填写整数和小数，填写有误，请重新填写");
        // A price wrapped in blanks passes both checks, matching the "decimal with blanks" row of
        // the number test.
        QTest::newRow("filled") << QStringList{"a", "b", " 1250.50 "} << 0 << "" << 0 << "";
        // A field of only a tab and spaces counts as empty. Messages are joined with CRLF in row
        // order, A before B, and the valid price lets CheckTBBJ pass.
        QTest::newRow("two empty fields")
            << QStringList{" \t", "", "12"} << -1 << QStringLiteral("[A]不能为空\r\n[B]不能为空") << 0 << "";
        // An empty price fails both checks. CheckKBYLB names the field, while CheckTBBJ gives the
        // format message.
        QTest::newRow("price empty") << QStringList{"a", "b", ""} << -1 << QStringLiteral("[报价]不能为空")
                                     << -1 << priceText;
        // A filled but malformed price makes CheckKBYLB give its general format message instead of
        // naming the field.
        QTest::newRow("price no number")
            << QStringList{"a", "b", "1,250.50"} << -1
            << QStringLiteral("投标报价项格式填写不正确，请重新填写") << -1 << priceText;
    }
    void bidOpeningTable() {
        QFETCH(QStringList, data);
        QFETCH(int, kbylb);
        QFETCH(QString, kbylbMsg);
        QFETCH(int, tbbj);
        QFETCH(QString, tbbjMsg);
        // Rows are inserted A, B, then the price, and this order sets the order of the joined
        // messages.
        addOpenBidRow(QStringLiteral("A"), data[0]);
        addOpenBidRow(QStringLiteral("B"), data[1]);
        addOpenBidRow(QStringLiteral("报价"), data[2], 1);
        QString sMsg;
        QCOMPARE(BidChecks::CheckKBYLB(sMsg), kbylb);
        QCOMPARE(sMsg, kbylbMsg);
        // sMsg is cleared so that CheckTBBJ's message is compared on its own.
        sMsg.clear();
        QCOMPARE(BidChecks::CheckTBBJ(sMsg), tbbj);
        QCOMPARE(sMsg, tbbjMsg);
    }

    // With no rows CheckKBYLB fails. With a row but no price row it passes, and only CheckTBBJ
    // reports the missing price.
    void emptyTableAndMissingPriceField() {
        QString sMsg;
        QCOMPARE(BidChecks::CheckKBYLB(sMsg), -1);
        QCOMPARE(sMsg, QStringLiteral("尚未填写开标一览表"));
        addOpenBidRow(QStringLiteral("A"), QStringLiteral("a"));
        sMsg.clear();
        QCOMPARE(BidChecks::CheckKBYLB(sMsg), 0); // the missing price field is CheckTBBJ's finding
        QCOMPARE(BidChecks::CheckTBBJ(sMsg), -1);
        QCOMPARE(sMsg, QStringLiteral("未发现投标报价项"));
    }

    void bidDocument_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("tbwj");
        QTest::addColumn<QString>("exists");
        QTest::newRow("no row") << QString() << false << "尚未导入投标文件"
                                << "本项目投标文件尚未导入";
        QTest::newRow("file gone") << "Project\\p\\TBFile\\File\\a.pdf" << false << "未找到导入的投标文件"
                                   << "本项目投标文件不存在";
        QTest::newRow("present") << "Project\\p\\TBFile\\File\\a.pdf" << true << ""
                                 << "";
        QTest::newRow("outside the program folder") << "..\\a.pdf" << true << "未找到导入的投标文件"
                                                    << "本项目投标文件不存在";
    }
    void bidDocument() {
        QFETCH(QString, stored);
        QFETCH(bool, fileThere);
        QFETCH(QString, tbwj);
        QFETCH(QString, exists);
        if (!stored.isNull())
            QVERIFY(
                DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,'a.pdf',4,?)"),
                           {kProject, stored}));
        const bool outside = stored.startsWith(QStringLiteral(".."));
        if (fileThere)
            m_program->writeFile(outside ? QStringLiteral("../a.pdf") : stored, "%PDF");
        // Removes the file written outside the fixture folder on every exit, including an early
        // return from a failed QCOMPARE.
        const auto removeOutside = qScopeGuard([&] {
            if (outside)
                QFile::remove(m_program->file(QStringLiteral("../a.pdf")));
        });
        QString sMsg;
        QCOMPARE(BidChecks::CheckTBWJ(sMsg), tbwj.isEmpty() ? 0 : -1);
        QCOMPARE(sMsg, tbwj);
        sMsg.clear();
        QCOMPARE(BidChecks::CheckTBWJExists(sMsg), exists.isEmpty() ? 0 : -1);
        QCOMPARE(sMsg, exists);
        // existingBidDocument is empty exactly when CheckTBWJ fails.
        QCOMPARE(BidChecks::existingBidDocument().isEmpty(), !tbwj.isEmpty());
    }

    // A read that fails fails its check with the read's own failure: it neither passes nor names a
    // finding about rows that were not read. Every check passes on the rows when nothing is refused.
    void refusedReadFailsTheCheck_data() {
        // read is the number of the read of that table that gets refused. The "price row" row
        // refuses CheckKBYLB's second read of tOpenBidSet.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("read");
        QTest::newRow("bid-opening rows") << "CheckKBYLB"
                                          << "tOpenBidSet" << 1;
        QTest::newRow("bid-opening price row") << "CheckKBYLB"
                                               << "tOpenBidSet" << 2;
        QTest::newRow("bid price") << "CheckTBBJ"
                                   << "tOpenBidSet" << 1;
        QTest::newRow("bid document") << "CheckTBWJ"
                                      << "tFile" << 1;
        QTest::newRow("bid document of either side") << "CheckTBWJExists"
                                                     << "tFile" << 1;
        QTest::newRow("project information") << "CheckXMXX"
                                             << "tPrjSourceInfo" << 1;
    }
    void refusedReadFailsTheCheck() {
        QFETCH(QString, check);
        QFETCH(QString, table);
        QFETCH(int, read);
        // Maps each row's check name to its function, so each data row picks its check by name.
        const QHash<QString, std::function<int(QString&)>> checks{
            {"CheckKBYLB", BidChecks::CheckKBYLB},
            {"CheckTBBJ", BidChecks::CheckTBBJ},
            {"CheckTBWJ", BidChecks::CheckTBWJ},
            {"CheckTBWJExists", BidChecks::CheckTBWJExists},
            {"CheckXMXX", BidChecks::CheckXMXX}};
        // Sets up a price row, a stored bid file present on disk and a project-information row, so
        // that every check passes before anything is refused.
        addOpenBidRow(QStringLiteral("投标报价"), QStringLiteral("100"), 1);
        const QString stored = QStringLiteral("Project\\p\\TBFile\\File\\a.pdf");
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,'a.pdf',4,?)"),
                           {kProject, stored}));
        m_program->writeFile(stored, "%PDF");
        QVERIFY(DM->ExcSQL(
            QStringLiteral(
                "insert into tPrjSourceInfo(PrjName,NodeName,NodeData,iType) values (?,'x','y',0)"),
            {kProject}));
        QString sMsg;
        QCOMPARE(checks.value(check)(sMsg), 0);
        // Refuses the given read of the table on the base database for as long as this object
        // lives, which is the rest of the test.
        RefusedRead refusal(DM->baseDb(), table.toUtf8(), read);
        QCOMPARE(checks.value(check)(sMsg), -1);
        // The message must name the database file SSTBBase.db, which shows it carries the read's
        // failure and not a finding about rows.
        QVERIFY2(sMsg.contains(QStringLiteral("SSTBBase.db")), qPrintable(sMsg));
    }

    void projectInformation() {
        QString sMsg;
        QCOMPARE(BidChecks::CheckXMXX(sMsg), -1);
        QCOMPARE(sMsg, QStringLiteral("请先填写项目基本信息并保存"));
        // IsNull 0 makes 'must' a required field, and IsNull 1 makes 'may' optional.
        QVERIFY(
            DM->ExcSQL(QStringLiteral("insert into tBaseInfoMode(NodeName,ControlCaption,[IsNull]) values "
                                      "('must','必填',0),('may','选填',1)")));
        for (const auto& [node, data] :
             {std::pair{"must", " "}, {"may", ""}, {"norule", ""}, {"filled", "x"}})
            QVERIFY(DM->ExcSQL(
                QStringLiteral(
                    "insert into tPrjSourceInfo(PrjName,NodeName,NodeData,iType) values (?,?,?,0)"),
                {kProject, node, data}));
        sMsg.clear();
        QCOMPARE(BidChecks::CheckXMXX(sMsg), -1);
        QCOMPARE(sMsg, QStringLiteral("[必填]不能为空\r\n[]不能为空"));
    }
};

VELMORANT_TEST_MAIN(TestCompletenessChecks)
#include "tst_completenesschecks.moc"
