#include "store/datamodule.h"
#include "store/leftovers.h"
#include "store/statementseam.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/storesnapshot.h"

#include <QDir>
#include <SQLiteCpp/Database.h>
#include <memory>

// The next start's recovery of what killed runs left (the operations ended at each of their steps in
// turn are in the every-statement tables).

class TestKilledRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a dead run left: the journal of a delete that never committed (the folder set aside), the
    // folder of an import and an unpacked tender without rows. While the rows cannot be read nothing
    // of it goes; once they can, the folder is put back and the rest removed.
    void startupRemovesNothingWhileRowsCannotBeRead_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("statements refused") << false;
        QTest::newRow("database locked by another program") << true;
    }
    void startupRemovesNothingWhileRowsCannotBeRead() {
        QFETCH(bool, locked);
        ProgramFixture fx;
        const QString journal = QStringLiteral("Project/.velmorant-journal-a1b2c3/");
        fx.writeFile(journal + QStringLiteral("journal"),
                     "ticket 1\naside %E7%94%B2 .velmorant-journal-a1b2c3/aside-1\n");
        fx.writeFile(journal + QStringLiteral("aside-1/TBFile/File/a.pdf"), "the project's");
        fx.writeFile(QStringLiteral("2025年01月02日03时04分05秒/TBFile/File/b.pdf"), "killed import");
        fx.writeFile(QStringLiteral("Project/半截/ZBFile/File/c.pdf"), "killed creation");
        const StoreSnapshot before = StoreSnapshot::take(fx.path());
        std::unique_ptr<SQLite::Database> holder;
        if (locked) {
            holder = std::make_unique<SQLite::Database>(fx.file("DB/SSTBBase.db").toStdString(),
                                                        SQLite::OPEN_READWRITE);
            holder->exec("BEGIN EXCLUSIVE");
        } else {
            StatementSeam::setHook([](std::string_view) { return true; });
        }
        Leftovers::removeAll();
        StatementSeam::setHook({});
        holder.reset();
        const StoreSnapshot after = StoreSnapshot::take(fx.path());
        QVERIFY2(after == before, qPrintable(StoreSnapshot::difference(before, after)));

        Leftovers::removeAll();
        QCOMPARE(QDir(fx.file("Project")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("甲")});
        QVERIFY(QFileInfo::exists(fx.file("Project/甲/TBFile/File/a.pdf")));
        QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("2025年01月02日03时04分05秒"))));
    }
};

VELMORANT_TEST_MAIN(TestKilledRuns)
#include "tst_killedruns.moc"
