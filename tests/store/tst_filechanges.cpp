#include "adapters/filesteps.h"
#include "store/datamodule.h"
#include "store/filechanges.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"

#include <QFile>
#include <SQLiteCpp/Database.h>

// The file steps of a transaction that does not commit are undone while its write lock is still
// held: another copy of the program can commit nothing in between, so no commit passes the ticket
// of a journal that is still being undone.
class TestFileChanges : public QObject {
    Q_OBJECT

    // Whether another connection could take the write lock at this moment.
    static bool writeLockFree(const QString& database) {
        SQLite::Database other(database.toStdString(), SQLite::OPEN_READWRITE);
        try {
            other.exec("BEGIN IMMEDIATE");
            other.exec("ROLLBACK");
            return true;
        } catch (const SQLite::Exception&) {
            return false;
        }
    }

private Q_SLOTS:
    void stepsAreUndoneUnderTheWriteLock() {
        ProgramFixture program;
        program.writeFile(QStringLiteral("Project/甲项目/TBFile/File/附件.pdf"), "attachment");
        const QString file = program.file(QStringLiteral("Project/甲项目/TBFile/File/附件.pdf"));
        const QString database = program.file(QStringLiteral("DB/SSTBBase.db"));

        int putBacks = 0;
        int unlockedPutBacks = 0;
        {
            FileChanges changes;
            QVERIFY(changes.begin());
            QVERIFY(changes.setAside(file));
            QVERIFY(!QFile::exists(file));
            FileStepSeam::setHook([&](const char* kind, const QString&) {
                if (qstrcmp(kind, "rename") == 0) {
                    ++putBacks;
                    unlockedPutBacks += writeLockFree(database) ? 1 : 0;
                }
                return false;
            });
            changes.abandon();
            FileStepSeam::setHook({});
        }
        QCOMPARE(putBacks, 1);
        QCOMPARE(unlockedPutBacks, 0);
        QFile back(file);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("attachment"));
        QVERIFY(writeLockFree(database)); // and let go once undone
    }
};

VELMORANT_TEST_MAIN(TestFileChanges)
#include "tst_filechanges.moc"
