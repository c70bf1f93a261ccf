#include "adapters/heldfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldFolder::HeldFolder(const QString& path) : m_path(QDir::cleanPath(QDir().absoluteFilePath(path))) {
    const QByteArray encoded = QFile::encodeName(m_path);
    if (::mkdir(encoded.constData(), 0777) != 0) {
        m_nameTaken = errno == EEXIST;
        return;
    }
    // Between the making and the hold a clean-up may take it (Lost): it removes the folder, and the
    // name counts as taken.
    RunHold::Failure failure = RunHold::Failure::None;
    m_hold = RunHold::take(AT_FDCWD, encoded, -1, &failure);
    if (failure == RunHold::Failure::Lost)
        m_nameTaken = true;
    else if (!m_hold.isHeld())
        ::rmdir(encoded.constData());
}

HeldFolder::~HeldFolder() {
    // Removed while still held; the hold goes with the object after that.
    if (m_hold.isHeld())
        QDir(m_path).removeRecursively();
}
