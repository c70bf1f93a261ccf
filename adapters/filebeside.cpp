#include "adapters/filebeside.h"

#include "adapters/filesteps.h"
#include "adapters/privatefolder.h"
#include "adapters/programparts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kSuffixLength = 5; // ".part"
// How often a part is made anew when a clean-up took the one just made before it was held.
constexpr int kMakeAttempts = 100;
} // namespace

mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
    }
    // Older kernels: set and restore; a file another thread makes in that moment is made private.
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return mask;
}

FileBeside::FileBeside(const QString& target) : m_target(target) {
    const QString folder = QFileInfo(target).absolutePath();
    m_folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        return;
    // A short name of its own: the target's name may already be as long as the file system allows.
    const QByteArray pattern = QFile::encodeName(
        folder + QLatin1Char('/') + QLatin1String(kProgramPartPrefix) + QStringLiteral("XXXXXX.part"));
    // The part is made under its final name and held at once; a clean-up that took it in between
    // makes the hold fail, and another part is made. (Made under a name the clean-ups pass over, it
    // would stay for good when the run is killed before its rename.) O_TMPFILE with linkat would
    // need /proc or a file system that has it; this works on all.
    for (int attempt = 0; attempt < kMakeAttempts && m_fd < 0; ++attempt) {
        QByteArray path = pattern;
        // mkostemps creates the file with O_CREAT | O_EXCL and mode 0600.
        const int fd = ::mkostemps(path.data(), kSuffixLength, O_CLOEXEC);
        if (fd < 0)
            return;
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        RunHold::Failure failure = RunHold::Failure::None;
        m_hold = RunHold::take(m_folderFd, name, fd, &failure);
        if (!m_hold.isHeld()) {
            ::close(fd);
            if (failure == RunHold::Failure::Lost)
                continue; // the clean-up that took it removes it
            ::unlinkat(m_folderFd, name.constData(), 0);
            return;
        }
        m_fd = fd;
        m_path = QFile::decodeName(path);
        m_name = name;
    }
}

FileBeside::~FileBeside() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Removed while still held; the hold goes with the object after that.
    if (!m_committed && !m_name.isEmpty())
        ::unlinkat(m_folderFd, m_name.constData(), 0);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

bool FileBeside::commit() {
    if (m_fd < 0 || !FileStepSeam::admit("commit part", m_target))
        return false;
    const bool moded = ::fchmod(m_fd, 0666 & ~currentUmask()) == 0;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!moded || !synced || !closed)
        return false;
    m_committed =
        std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) == 0;
    if (m_committed)
        m_hold = RunHold(); // the finished file is the target, no part any more
    return m_committed;
}

bool FileBeside::isPartName(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("^") +
                                          QRegularExpression::escape(QLatin1String(kProgramPartPrefix)) +
                                          QStringLiteral("[A-Za-z0-9]{6}\\.part$"));
    return shape.match(name).hasMatch();
}

void FileBeside::removeLeftovers(const QString& folder) {
    removeRunLeftovers(folder, &FileBeside::isPartName, S_IFREG);
}
