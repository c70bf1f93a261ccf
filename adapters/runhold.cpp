#include "adapters/runhold.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Closes a descriptor when it goes.
struct ClosingFd {
    int fd;
    ~ClosingFd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

RunHold::~RunHold() {
    if (m_fd >= 0)
        ::close(m_fd);
}

RunHold::RunHold(RunHold&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

RunHold& RunHold::operator=(RunHold&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

RunHold RunHold::take(int folderFd, const QByteArray& name, int fd, Failure* failure) {
    *failure = Failure::Error;
    // A file's lock rides on a descriptor of its own (sharing the open file): the writer closes its
    // descriptor to learn of a failed write before the rename, and the part stays held till then.
    const int lockFd =
        fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0)
                : ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd < 0)
        return {};
    RunHold hold(lockFd);
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        *failure = Failure::Lost;
        return {};
    }
    struct stat locked {};
    if (::fstat(lockFd, &locked) != 0)
        return {};
    // Under the lock: is the name still the entry made, or did a clean-up remove it meanwhile?
    struct stat named {};
    if (::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameEntry(locked, named)) {
        *failure = Failure::Lost;
        return {};
    }
    *failure = Failure::None;
    return hold;
}

LeftoverRemoval removeUnlessHeld(const QString& folder, const QString& name, mode_t type) {
    const QString path = QDir(folder).absoluteFilePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat found {};
    if (::lstat(encoded.constData(), &found) != 0 || (found.st_mode & S_IFMT) != type ||
        found.st_uid != ::getuid())
        return LeftoverRemoval::Kept;
    // Never through a link, never waiting on a named pipe put in its place meanwhile.
    const ClosingFd entry{::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                                          (type == S_IFDIR ? O_DIRECTORY : 0))};
    if (entry.fd < 0)
        return LeftoverRemoval::Failed;
    if (::flock(entry.fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? LeftoverRemoval::Held : LeftoverRemoval::Failed;
    struct stat locked {};
    struct stat now {};
    if (::fstat(entry.fd, &locked) != 0 || ::lstat(encoded.constData(), &now) != 0 ||
        !sameEntry(locked, found) || !sameEntry(locked, now))
        return LeftoverRemoval::Kept;
    const bool removed =
        type == S_IFDIR ? QDir(path).removeRecursively() : ::unlink(encoded.constData()) == 0;
    return removed ? LeftoverRemoval::Removed : LeftoverRemoval::Failed;
}
