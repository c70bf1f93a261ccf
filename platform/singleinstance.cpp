/*
 * Takes an exclusive lock file per name without waiting, and derives a default title from an
 * executable's file name.
 */
#include "platform/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& name) {
    // The user's runtime folder, or a private folder of the user's in the temporary folder.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath() + QStringLiteral("/velmorant-") + QString::number(::getuid());
    // Creates the fallback folder when absent, so the lock file can be made in it.
    QDir().mkpath(folder);
    m_lock =
        std::make_unique<QLockFile>(folder + QStringLiteral("/") + name + QStringLiteral(".instance.lock"));
    m_lock->setStaleLockTime(0);
    // A timeout of 0 tries once and returns at once; acquired stays false while another process
    // holds the lock.
    m_acquired = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultTitle(const QString& executableFileName) {
    QString name = executableFileName;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    // For example, "/opt/app/MYAPP.bin" becomes "Myapp"; one-character names stay unchanged.
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}
