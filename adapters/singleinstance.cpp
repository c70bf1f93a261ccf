#include "adapters/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes sure the folder is one that only this user can enter: a real folder (no link), owned by the
// user. Read or search access of others (a folder made by an older version) is taken away; a folder
// that others could write into is refused, as they may have put things there.
bool makePrivateFolder(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

// The user's own folder in the temporary folder, made when missing; empty when it cannot be private.
QString privateTempFolder() {
    const QString folder = QDir::tempPath() + QStringLiteral("/velmorant-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return makePrivateFolder(folder) ? folder : QString();
}

} // namespace

SingleInstance::SingleInstance(const QString& name) {
    const QString fileName = QStringLiteral("/") + name + QStringLiteral(".instance.lock");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && lockIn(runtime + fileName) != Outcome::CannotCreate)
        return;
    // Without a usable runtime folder the lock lives in a private folder of the user's.
    const QString folder = privateTempFolder();
    if (!folder.isEmpty() && lockIn(folder + fileName) != Outcome::CannotCreate)
        return;
    // No place for a lock at all: only a lock held by a running copy stops a start.
    m_lock.reset();
    m_acquired = true;
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::lockIn(const QString& lockPath) {
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_acquired = true;
        return Outcome::Acquired;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_acquired = false;
        return Outcome::HeldByOther;
    }
    return Outcome::CannotCreate;
}

QString SingleInstance::defaultTitle(const QString& executableFileName) {
    QString name = executableFileName;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}
