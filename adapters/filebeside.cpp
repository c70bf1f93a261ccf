#include "adapters/filebeside.h"

#include <QFile>
#include <QFileInfo>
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
    // A short name of its own: the target's name may already be as long as the file system allows.
    QByteArray pattern =
        QFile::encodeName(QFileInfo(target).absolutePath() + QStringLiteral("/.velmorant-XXXXXX.part"));
    // mkostemps creates the file with O_CREAT | O_EXCL and mode 0600.
    m_fd = ::mkostemps(pattern.data(), kSuffixLength, O_CLOEXEC);
    if (m_fd >= 0)
        m_path = QFile::decodeName(pattern);
}

FileBeside::~FileBeside() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
}

bool FileBeside::commit() {
    if (m_fd < 0)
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
