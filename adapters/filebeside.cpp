#include "adapters/filebeside.h"

#include "adapters/filesteps.h"
#include "adapters/privatefolder.h"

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
}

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
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.velmorant-XXXXXX.part"));
    // mkostemps creates the file with O_CREAT | O_EXCL and mode 0600.
    m_fd = ::mkostemps(pattern.data(), kSuffixLength, O_CLOEXEC);
    if (m_fd >= 0) {
        m_path = QFile::decodeName(pattern);
        m_name = pattern.mid(pattern.lastIndexOf('/') + 1);
    }
}

FileBeside::~FileBeside() {
    if (m_fd >= 0)
        ::close(m_fd);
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
    return m_committed;
}

void FileBeside::removeLeftovers(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^\\.velmorant-[A-Za-z0-9]{6}\\.part$"));
    removeRunLeftovers(folder, name, S_IFREG);
}
