/*
 * Finds and removes what interrupted runs leave in the program folder. namedProjects collects the
 * project names that rows of seven tables carry, reading through DM->RunSQL and the shared
 * DM->qryrun, and yields nothing when that read fails. removeAll deletes folders named like import
 * folders, then project folders that hold only ZBFile and that no row names. clearTenderFolder
 * applies the same rule to a single project's ZBFile.
 */
#include "store/leftovers.h"

#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "store/projectdelete.h"
#include "store/projectname.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace Leftovers {

namespace {

// The project names that any row of the working database carries; nothing when they cannot be read.
std::optional<QStringList> namedProjects() {
    // The union also drops duplicate names. A failed query returns nullopt, so callers remove
    // nothing rather than treat a failed read as an empty database.
    if (!DM->RunSQL(QStringLiteral(
            "select PrjName from tPrjBaseInfo union select PrjName from tFile union select PrjName from "
            "tOpenBidSet union select PrjName from tPassReview union select PrjName from tScoringReview "
            "union select PrjName from tZBSourceInfo union select PrjName from tPrjSourceInfo")))
        return std::nullopt;
    QStringList names;
    for (TQuery& q = DM->qryrun; !q.eof(); q.next())
        names.append(q.asText(QStringLiteral("PrjName")));
    return names;
}

bool named(const QStringList& names, const QString& project) {
    // Matching follows sameProjectName rather than exact text equality.
    for (const QString& name : names)
        if (sameProjectName(name, project))
            return true;
    return false;
}

// A folder that holds nothing but the folder ZBFile: all that a creation writes.
bool onlyUnpackedTender(const QString& folder) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Hidden and system entries are listed too, so any extra file keeps the folder: ZBFile plus
    // one hidden file gives a size of 2, and the folder stays.
    return entries.size() == 1 && entries[0].fileName() == QStringLiteral("ZBFile") && entries[0].isDir() &&
           !entries[0].isSymLink();
}

bool isImportFolderName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒$"));
    return pattern.match(name).hasMatch();
}

} // namespace

void removeAll() {
    const QDir program(ProgramFolder::path());
    // Import folders are removed before the rows are read, so they go even when namedProjects
    // fails; symlinked folders are skipped.
    for (const QFileInfo& entry : program.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (isImportFolderName(entry.fileName()))
            QDir(entry.absoluteFilePath()).removeRecursively();

    const std::optional<QStringList> names = namedProjects();
    if (!names)
        return;
    const QDir projects(ProgramFolder::file(QStringLiteral("Project")));
    for (const QFileInfo& entry :
         projects.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (!named(*names, entry.fileName()) && onlyUnpackedTender(entry.absoluteFilePath()))
            QDir(entry.absoluteFilePath()).removeRecursively();
}

bool clearTenderFolder(const QString& project) {
    const QString folder = projectFolder(project) + QStringLiteral("/ZBFile");
    const QFileInfo info(folder);
    // exists() is false for a dangling link, so the isSymLink check keeps such a link from
    // counting as absent.
    if (!info.exists() && !info.isSymLink())
        return true;
    const std::optional<QStringList> names = namedProjects();
    if (!names)
        return false;
    // A ZBFile of a project that rows name is kept, and the call counts as a success.
    if (named(*names, project))
        return true;
    return FileSteps::removeTree(folder);
}

} // namespace Leftovers
