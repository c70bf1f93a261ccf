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
    removeRunLeftovers(parentFolder, name, S_IFDIR);
}

void removeRunLeftovers(const QString& folder, const QRegularExpression& name, mode_t type) {
    const QDir parent(folder);
    for (const QString& entry :
         parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (!name.match(entry).hasMatch())
            continue;
        const QString path = parent.absoluteFilePath(entry);
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0 || (info.st_mode & S_IFMT) != type ||
            info.st_uid != ::getuid())
            continue;
        if (type == S_IFDIR)
            QDir(path).removeRecursively();
        else
            ::unlink(encoded.constData());
    }
}
