#include "store/leftovers.h"

#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "adapters/runhold.h"
#include "store/filechanges.h"
#include "store/projectlookup.h"
#include "store/projectname.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

namespace Leftovers {

namespace {

bool named(const QStringList& names, const QString& project) {
    for (const QString& name : names)
        if (sameProjectName(name, project))
            return true;
    return false;
}

// A folder that holds nothing but the folder ZBFile: all that a creation of an earlier version wrote
// before it was killed.
bool onlyUnpackedTender(const QString& folder) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return entries.size() == 1 && entries[0].fileName() == QStringLiteral("ZBFile") && entries[0].isDir() &&
           !entries[0].isSymLink();
}

bool isImportFolderName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒$"));
    return pattern.match(name).hasMatch();
}

void remove(const QString& folder) {
    if (!FileSteps::removeTree(folder))
        DM->WriteLog(QStringLiteral("无法删除“") + folder + QStringLiteral("”"));
}

// Runs while the recovery still holds the write lock: no other copy of the program is then between
// putting a folder in place and committing the rows that name it.
bool removeUnnamed() {
    const LookupResult<QStringList> names = readProjectNames(NameScope::AnyRow);
    if (names.result == Lookup::Failed) {
        DM->WriteLog(QStringLiteral("清理未能进行：") + names.failure);
        return true; // nothing goes while the rows cannot be read; the recovery itself stands
    }
    const QDir program(ProgramFolder::path());
    for (const QFileInfo& entry : program.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (isImportFolderName(entry.fileName()))
            removeUnlessHeld(program.path(), entry.fileName(), S_IFDIR); // a live import holds its own

    const QDir projects(ProgramFolder::file(QStringLiteral("Project")));
    for (const QFileInfo& entry :
         projects.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (!named(names.value, entry.fileName()) && onlyUnpackedTender(entry.absoluteFilePath()))
            remove(entry.absoluteFilePath());
    return true;
}

} // namespace

void removeAll() {
    // Nothing goes while the rows cannot be read: what looks left over may be what they name.
    QString failure;
    if (!FileChanges::recoverAll(&failure, removeUnnamed))
        DM->WriteLog(QStringLiteral("清理未能进行：") + failure);
}

Lookup projectNamed(const QString& project) {
    const LookupResult<QStringList> names = readProjectNames(NameScope::AnyRow);
    if (names.result == Lookup::Failed)
        return Lookup::Failed;
    return named(names.value, project) ? Lookup::Found : Lookup::Absent;
}

} // namespace Leftovers
