// Files written beside their target and renamed into place, and the private folder of a job's
// intermediate files: private while they are made, the finished file as readable as a plain save.

#include "adapters/filebeside.h"
#include "adapters/filecopy.h"
#include "adapters/privatefolder.h"
#include "adapters/ziparchive.h"
#include "tests/support/adapters/childrun.h"
#include "tests/support/adapters/coretestmain.h"
#include "tests/support/adapters/tempfiles.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

// What a run makes and holds while it lives (the object), and where.
struct Made {
    std::shared_ptr<void> run;
    QString path;
};

// A kind of entry that runs make in a folder and the clean-up that removes what killed runs left.
struct RunEntry {
    std::function<Made(const QString& folder)> make;
    std::function<void(const QString& folder)> cleanUp;
};

const QMap<QString, RunEntry>& runEntries() {
    static const QMap<QString, RunEntry> entries = {
        {QStringLiteral("part"),
         {[](const QString& folder) {
              auto part = std::make_shared<FileBeside>(folder + QStringLiteral("/投标.bFile"));
              return Made{part, part->path()};
          },
          &FileBeside::removeLeftovers}},
        {QStringLiteral("work folder"),
         {[](const QString& folder) {
              auto work = std::make_shared<PrivateFolder>(folder);
              writeTestFile(work->filePath(QStringLiteral("sub/a.SSG")), "half a bid");
              return Made{work, work->path()};
          },
          &PrivateFolder::removeLeftovers}},
    };
    return entries;
}

bool present(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

class TestFileBeside : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Owner only while written; then the mode a plain save gives, over a new or an earlier file.
    void finishedFileHasTheSaveMode_data() {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<uint>("mode");
        QTest::newRow("022, new file") << 022u << false << 0644u;
        QTest::newRow("027, new file") << 027u << false << 0640u;
        QTest::newRow("002, over a private file") << 002u << true << 0664u;
        QTest::newRow("077, new file") << 077u << false << 0600u;
    }
    void finishedFileHasTheSaveMode() {
        QFETCH(uint, mask);
        QFETCH(bool, earlier);
        QFETCH(uint, mode);
        const UmaskScope scope(static_cast<mode_t>(mask));
        QCOMPARE(uint(currentUmask()), mask);
        const QString target = m_dir->filePath(QStringLiteral("投标.bFile"));
        if (earlier) {
            writeTestFile(target, "earlier");
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
        }
        FileBeside part(target);
        QVERIFY(part.isOpen());
        QCOMPARE(uint(modeOf(part.path())), 0600u);
        QVERIFY(::write(part.handle(), "new", 3) == 3);
        QVERIFY(part.commit());
        QCOMPARE(uint(modeOf(target)), mode);
        QCOMPARE(readTestFile(target), QByteArray("new"));
    }

    // A part that is not committed goes, also when its folder was renamed while it was written.
    void uncommittedPartGoesFromARenamedFolder_data() {
        QTest::addColumn<bool>("tryCommit");
        QTest::newRow("abandoned") << false;
        QTest::newRow("commit fails") << true;
    }
    void uncommittedPartGoesFromARenamedFolder() {
        QFETCH(bool, tryCommit);
        const QString before = m_dir->filePath(QStringLiteral("投标"));
        const QString after = m_dir->filePath(QStringLiteral("改名"));
        QVERIFY(QDir().mkpath(before));
        {
            FileBeside part(before + QStringLiteral("/投标.bFile"));
            QVERIFY(part.isOpen());
            QVERIFY(QDir().rename(before, after));
            if (tryCommit)
                QVERIFY(!part.commit());
        }
        QCOMPARE(QDir(after).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void copyGetsTheSaveMode() {
        const UmaskScope scope(022);
        const QString source = writeTestFile(m_dir->filePath(QStringLiteral("a.db")), "rows");
        QVERIFY(::chmod(QFile::encodeName(source).constData(), 0600) == 0);
        const QString target = m_dir->filePath(QStringLiteral("b.db"));
        QVERIFY(copyFileReplacing(source, target));
        QCOMPARE(uint(modeOf(target)), 0644u);
    }

    // The private folder: unique, mode 0700 whatever the umask, in its parent, gone with its content.
    void privateFolderLiesBesideAndGoes() {
        const UmaskScope scope(0);
        QString path;
        {
            PrivateFolder first(m_dir->path());
            PrivateFolder second(m_dir->path());
            QVERIFY(first.isValid() && second.isValid());
            QVERIFY(first.path() != second.path());
            QCOMPARE(QFileInfo(first.path()).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
            QCOMPARE(uint(modeOf(first.path())), 0700u);
            QVERIFY(QFileInfo(first.path()).fileName().startsWith(QLatin1Char('.')));
            QCOMPARE(QFileInfo(first.path()).fileName().toUtf8().size() + 1, PrivateFolder::kExtraPathBytes);
            writeTestFile(first.filePath(QStringLiteral("sub/a.SSG")), "bid");
            path = first.path();
        }
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        PrivateFolder nowhere(m_dir->filePath(QStringLiteral("missing")));
        QVERIFY(!nowhere.isValid());
    }

    // What a killed run left goes; nothing else does, nor anything behind a link of that name.
    void leftoversOfAKilledRunAreRemoved() {
        QTemporaryDir elsewhere;
        const QString kept = writeTestFile(elsewhere.filePath(QStringLiteral("x/keep.txt")), "keep");
        const QString folder = m_dir->path() + QLatin1Char('/');
        const QString leftover =
            QFileInfo(writeTestFile(folder + QStringLiteral(".velmorant-work-Ab12Cd/a.SSG"), "plain bid"))
                .path();
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("x")),
                            folder + QStringLiteral(".velmorant-work-Link01")));
        writeTestFile(folder + QStringLiteral(".velmorant-work-File01"), "a file");
        writeTestFile(folder + QStringLiteral(".velmorant-work-longer1/b"), "other name");
        writeTestFile(folder + QStringLiteral("velmorant-work-abcdef/b"), "not hidden");
        QStringList stays{QStringLiteral(".velmorant-work-Link01"), QStringLiteral(".velmorant-work-File01"),
                          QStringLiteral(".velmorant-work-longer1"), QStringLiteral("velmorant-work-abcdef")};
        // Another user's folder of that kind stays (only where the test may give a folder away).
        const QString others = folder + QStringLiteral(".velmorant-work-Other1");
        QVERIFY(QDir().mkpath(others));
        if (::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0)
            stays.append(QFileInfo(others).fileName());

        PrivateFolder::removeLeftovers(m_dir->path());
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(readTestFile(kept), QByteArray("keep"));
        for (const QString& name : stays)
            QVERIFY2(QFileInfo(folder + name).exists() || QFileInfo(folder + name).isSymLink(),
                     qPrintable(name));
    }

    // A part that a killed run left beside its target goes; nothing else does: not a link of that
    // name (nor what it leads to), not a folder of that name, not another name, not another user's.
    void partsOfAKilledRunAreRemoved() {
        QTemporaryDir elsewhere;
        const QString kept = writeTestFile(elsewhere.filePath(QStringLiteral("keep.txt")), "keep");
        const QString folder = m_dir->path() + QLatin1Char('/');
        const QString leftover =
            writeTestFile(folder + QStringLiteral(".velmorant-Ab12Cd.part"), "half a package");
        QVERIFY(QFile::link(kept, folder + QStringLiteral(".velmorant-Link01.part")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral(".velmorant-Dir001.part")));
        writeTestFile(folder + QStringLiteral(".velmorant-longer1.part"), "other name");
        writeTestFile(folder + QStringLiteral(".velmorant-Ab12Cd.part.bFile"), "other name");
        writeTestFile(folder + QStringLiteral("velmorant-Ab12Cd.part"), "not hidden");
        QStringList stays{QStringLiteral(".velmorant-Link01.part"), QStringLiteral(".velmorant-Dir001.part"),
                          QStringLiteral(".velmorant-longer1.part"),
                          QStringLiteral(".velmorant-Ab12Cd.part.bFile"),
                          QStringLiteral("velmorant-Ab12Cd.part")};
        // Another user's part stays (only where the test may give a file away).
        const QString others = writeTestFile(folder + QStringLiteral(".velmorant-Other1.part"), "theirs");
        if (::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0)
            stays.append(QFileInfo(others).fileName());

        FileBeside::removeLeftovers(m_dir->path());
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(readTestFile(kept), QByteArray("keep"));
        for (const QString& name : stays)
            QVERIFY2(QFileInfo(folder + name).exists() || QFileInfo(folder + name).isSymLink(),
                     qPrintable(name));
    }

    // A clean-up removes what a killed run left, never what a live run holds: neither this process's
    // own nor that of another copy of the program, until that copy is killed.
    void cleanUpsSkipWhatLiveRunsHold_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : runEntries().keys())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void cleanUpsSkipWhatLiveRunsHold() {
        QFETCH(QString, kind);
        const RunEntry& entry = runEntries()[kind];
        const QString folder = m_dir->path();
        ChildRun other([&] {
            const Made made = entry.make(folder);
            new std::shared_ptr<void>(made.run); // kept until the child is killed
            return QFile::encodeName(made.path);
        });
        const QString theirs = QFile::decodeName(other.result());
        const Made own = entry.make(folder);
        QVERIFY(present(theirs) && present(own.path) && theirs != own.path);

        entry.cleanUp(folder);
        QVERIFY(present(theirs));
        QVERIFY(present(own.path));

        other.end(); // killed: what it made stays, held by nobody
        QVERIFY(present(theirs));
        entry.cleanUp(folder);
        QVERIFY(!present(theirs));
        QVERIFY(present(own.path));
    }

    // Two copies of the program writing archives into one folder at once, each first clearing what
    // killed runs left there (as the export and the package writer do): both succeed.
    void simultaneousWritersIntoOneFolderBothSucceed() {
        const QString source = m_dir->filePath(QStringLiteral("项目"));
        QByteArray noise(4 << 20, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        for (int i = 0; i < 4; ++i)
            writeTestFile(source + QStringLiteral("/File/%1.pdf").arg(i), noise);
        const QString out = m_dir->filePath(QStringLiteral("导出"));
        QVERIFY(QDir().mkpath(out));
        auto exports = [&](const QString& name, QString* error) {
            for (int round = 0; round < 20 && error->isEmpty(); ++round) {
                FileBeside::removeLeftovers(out);
                if (!ZipArchive::zipFolder(source, out + QLatin1Char('/') + name, error) && error->isEmpty())
                    *error = QStringLiteral("failed without a cause");
            }
        };
        QString firstError;
        QString secondError;
        std::thread first(exports, QStringLiteral("一.bxFile"), &firstError);
        std::thread second(exports, QStringLiteral("二.bxFile"), &secondError);
        first.join();
        second.join();
        QCOMPARE(firstError, QString());
        QCOMPARE(secondError, QString());
        QStringList written = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        written.sort();
        QCOMPARE(written, (QStringList{QStringLiteral("一.bxFile"), QStringLiteral("二.bxFile")}));
    }
};

VELMORANT_TEST_MAIN(TestFileBeside)
#include "tst_filebeside.moc"
