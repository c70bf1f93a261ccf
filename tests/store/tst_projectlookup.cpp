// The reader of the stored project names, by the rows it reads, and its failed read.

#include "store/datamodule.h"
#include "store/projectlookup.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"

#include <algorithm>

Q_DECLARE_METATYPE(NameScope)

class TestProjectLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { scriptedDialogs().clear(); }

    void readsTheNamesOfItsScope_data() {
        QTest::addColumn<NameScope>("scope");
        QTest::addColumn<QStringList>("names");
        // The project list in stored order (not sorted: 乙 was stored first).
        QTest::newRow("project list") << NameScope::ProjectList << QStringList{"乙", "甲"};
        // Any table's rows, each name once: a creation killed before its list row names 丙 in tFile alone.
        QTest::newRow("any row") << NameScope::AnyRow << QStringList{"丁", "丙", "乙", "戊", "甲"};
    }
    void readsTheNamesOfItsScope() {
        QFETCH(NameScope, scope);
        QFETCH(QStringList, names);
        ProgramFixture fx;
        QCOMPARE(readProjectNames(scope).result, Lookup::Absent);
        for (const auto& [table, name] :
             std::initializer_list<std::pair<const char*, const char*>>{{"tPrjBaseInfo", "乙"},
                                                                        {"tPrjBaseInfo", "甲"},
                                                                        {"tFile", "丙"},
                                                                        {"tOpenBidSet", "甲"},
                                                                        {"tPassReview", "丁"},
                                                                        {"tScoringReview", "丁"},
                                                                        {"tZBSourceInfo", "戊"},
                                                                        {"tPrjSourceInfo", "乙"}})
            QVERIFY(DM->ExcSQL(QStringLiteral("insert into %1(PrjName) values(?)").arg(table),
                               {QString::fromUtf8(name)}));
        const LookupResult<QStringList> read = readProjectNames(scope);
        QCOMPARE(read.result, Lookup::Found);
        QStringList got = read.value;
        if (scope == NameScope::AnyRow) // a union's order is SQLite's own
            std::sort(got.begin(), got.end());
        QCOMPARE(got, names);
        QVERIFY(read.failure.isEmpty());
    }

    // A read that fails is never "no project": an unread name may be taken.
    void aRefusedReadFailsWithItsMessage_data() {
        QTest::addColumn<NameScope>("scope");
        QTest::newRow("project list") << NameScope::ProjectList;
        QTest::newRow("any row") << NameScope::AnyRow;
    }
    void aRefusedReadFailsWithItsMessage() {
        QFETCH(NameScope, scope);
        ProgramFixture fx;
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPrjBaseInfo(PrjName) values('甲')")));
        StatementFailer refused(1);
        const LookupResult<QStringList> read = readProjectNames(scope);
        QCOMPARE(read.result, Lookup::Failed);
        QVERIFY(read.value.isEmpty());
        QVERIFY2(read.failure.startsWith(QStringLiteral("读取文件“SSTBBase.db”失败")),
                 qPrintable(read.failure));
    }
};

VELMORANT_TEST_MAIN(TestProjectLookup)
#include "tst_projectlookup.moc"
