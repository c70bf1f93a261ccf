#include "adapters/privatefolder.h"

#include "adapters/programparts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kPrefix = QLatin1String(kProgramPartPrefix) + QStringLiteral("work-");
// How often a folder is made anew when a clean-up took the one just made before it was held.
constexpr int kMakeAttempts = 100;
} // namespace

PrivateFolder::PrivateFolder(const QString& parentFolder) {
    const QByteArray pattern =
        QFile::encodeName(QDir(parentFolder).absoluteFilePath(kPrefix + QStringLiteral("XXXXXX")));
    // Made under its final name and held at once, as a part is (see FileBeside): a clean-up that
    // took it in between makes the hold fail, and another folder is made.
    for (int attempt = 0; attempt < kMakeAttempts && m_path.isEmpty(); ++attempt) {
        QByteArray path = pattern;
        // mkdtemp makes the folder exclusively, with mode 0700.
        if (!::mkdtemp(path.data()))
            return;
        RunHold::Failure failure = RunHold::Failure::None;
        m_hold = RunHold::take(AT_FDCWD, path, -1, &failure);
        if (m_hold.isHeld())
            m_path = QFile::decodeName(path);
        else if (failure != RunHold::Failure::Lost) { // else the clean-up that took it removes it
            ::rmdir(path.constData());
            return;
        }
    }
}

PrivateFolder::~PrivateFolder() {
    // Removed while still held; the hold goes with the object after that.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString PrivateFolder::filePath(const QString& name) const {
    return m_path + QLatin1Char('/') + name;
}

bool PrivateFolder::isFolderName(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("^") + QRegularExpression::escape(kPrefix) +
                                          QStringLiteral("[A-Za-z0-9]{6}$"));
    return shape.match(name).hasMatch();
}

void PrivateFolder::removeLeftovers(const QString& parentFolder) {
    removeRunLeftovers(parentFolder, &PrivateFolder::isFolderName, S_IFDIR);
}

void removeRunLeftovers(const QString& folder, bool (*isLeftover)(const QString& name), mode_t type) {
    const QDir parent(folder);
    for (const QString& entry :
         parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        if (isLeftover(entry))
            removeUnlessHeld(folder, entry, type);
}
