#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a file or folder that this user cannot change (nor rename): immutable where the user may set
// that (also root), read-only besides. made() is false when the user could change it all the same.
// Undone when destroyed.
class Unwritable {
public:
    explicit Unwritable(const QString& path) : m_path(QFile::encodeName(path)) {
        m_mode = QFileInfo(path).isDir() ? 0755 : 0644;
        m_immutable = setImmutable(true);
        ::chmod(m_path.constData(), m_mode & 0555);
        if (QFileInfo(path).isDir()) {
            const QByteArray probe = m_path + "/.probe";
            m_made = ::mkdir(probe.constData(), 0755) != 0;
            if (!m_made)
                ::rmdir(probe.constData());
        } else {
            const int fd = ::open(m_path.constData(), O_WRONLY);
            m_made = fd < 0;
            if (fd >= 0)
                ::close(fd);
        }
    }
    ~Unwritable() {
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.constData(), m_mode);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool made() const { return m_made; }

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(m_path.constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    mode_t m_mode = 0644;
    bool m_immutable = false;
    bool m_made = false;
};
