#include "adapters/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral(".velmorant-work-");
}

PrivateFolder::PrivateFolder(const QString& parentFolder) {
    QByteArray pattern =
        QFile::encodeName(QDir(parentFolder).absoluteFilePath(kPrefix + QStringLiteral("XXXXXX")));
    // mkdtemp makes the folder exclusively, with mode 0700.
    if (::mkdtemp(pattern.data()))
        m_path = QFile::decodeName(pattern);
}

PrivateFolder::~PrivateFolder() {
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString PrivateFolder::filePath(const QString& name) const {
    return m_path + QLatin1Char('/') + name;
}

void PrivateFolder::removeLeftovers(const QString& parentFolder) {
    static const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(kPrefix) +
                                         QStringLiteral("[A-Za-z0-9]{6}$"));
    const QDir parent(parentFolder);
    for (const QString& entry :
         parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (!name.match(entry).hasMatch())
            continue;
        const QString path = parent.absoluteFilePath(entry);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::getuid())
            continue;
        QDir(path).removeRecursively();
    }
}
