/*
 * Tests where SingleInstance keeps its lock and when it acquires it. Each test points TMPDIR at a
 * fresh temporary folder and sets or unsets XDG_RUNTIME_DIR through EnvironmentValue, which puts
 * the old values back when it leaves scope. It then constructs SingleInstance objects and checks
 * acquired() and where the lock file appeared. The fallback folder is the per-user folder below
 * TMPDIR named with the uid. modeOf reads its permissions with lstat, so a link is judged as
 * itself.
 */
#include "adapters/singleinstance.h"
#include "tests/support/adapters/coretestmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for the life of the object.
class EnvironmentValue {
public:
    // The old state is read before anything changes. A null value unsets the variable rather than
    // setting it to an empty string.
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Undoes the constructor: the old value is put back if the variable was set, otherwise it is
    // unset again.
    ~EnvironmentValue() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    // Tells a variable that was unset from one set to an empty value, which qgetenv alone cannot.
    bool m_had;
    QByteArray m_old;
};

// Gives 0 when lstat fails, so a missing path has no permission bits. lstat does not follow a
// link.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without a runtime folder that takes a lock, the lock lives in the user's private folder; only a
    // lock held by a running copy counts as "already running".
    void lockFallsBackToPrivateFolder_data() {
        QTest::addColumn<QByteArray>("runtime");
        QTest::addColumn<bool>("readableFolderLeft");
        QTest::newRow("runtime folder not writable") << QByteArray("/sys") << false;
        QTest::newRow("runtime folder missing") << QByteArray("missing") << false;
        QTest::newRow("no runtime folder") << QByteArray() << false;
        QTest::newRow("readable folder of an older version") << QByteArray() << true;
    }
    void lockFallsBackToPrivateFolder() {
        QFETCH(QByteArray, runtime);
        QFETCH(bool, readableFolderLeft);
        QTemporaryDir tmp;
        EnvironmentValue tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
        EnvironmentValue xdg("XDG_RUNTIME_DIR",
                             runtime == "missing" ? QFile::encodeName(tmp.filePath("missing")) : runtime);
        const QString folder = tmp.filePath(QStringLiteral("velmorant-%1").arg(::getuid()));
        if (readableFolderLeft) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
        {
            // The inner scope destroys both instances before "afterwards" is made, so that object
            // shows the lock was given back.
            SingleInstance first(QStringLiteral("Velmoranttest"));
            QVERIFY(first.acquired());
            QVERIFY(QFile::exists(folder + QStringLiteral("/Velmoranttest.instance.lock")));
            QCOMPARE(modeOf(folder) & 07777, mode_t(0700));
            // A second instance in the same process does not acquire while the first one lives.
            SingleInstance second(QStringLiteral("Velmoranttest"));
            QVERIFY(!second.acquired());
        }
        SingleInstance afterwards(QStringLiteral("Velmoranttest"));
        QVERIFY(afterwards.acquired());
    }

    // A folder of that name that is not the user's private folder never takes the lock; the program
    // still starts.
    void foreignFallbackFolderIsNotUsed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to others") << QStringLiteral("open");
        QTest::newRow("owned by another user") << QStringLiteral("foreign");
        QTest::newRow("a link to a folder") << QStringLiteral("link");
    }
    // In all three cases acquired() is still true, but no lock file appears in the folder or where
    // a link points.
    void foreignFallbackFolderIsNotUsed() {
        QFETCH(QString, kind);
        QTemporaryDir tmp;
        EnvironmentValue tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
        EnvironmentValue xdg("XDG_RUNTIME_DIR", QByteArray());
        const QString folder = tmp.filePath(QStringLiteral("velmorant-%1").arg(::getuid()));
        const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QByteArray encoded = QFile::encodeName(folder);
        if (kind == QStringLiteral("link")) {
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            // The "foreign" case gets 0700 too, so only the owner tells it from the user's own
            // folder.
            QCOMPARE(::chmod(encoded.constData(), kind == QStringLiteral("open") ? 0777 : 0700), 0);
            // Giving a folder to another uid needs privilege, so the test is skipped when chown
            // fails.
            if (kind == QStringLiteral("foreign") && ::chown(encoded.constData(), ::getuid() + 4242, -1) != 0)
                QSKIP("cannot give the folder to another user");
        }
        SingleInstance instance(QStringLiteral("Velmoranttest"));
        QVERIFY(instance.acquired());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/Velmoranttest.instance.lock")));
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/Velmoranttest.instance.lock")));
    }
};

VELMORANT_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
