/*
 * Walks the Project folder tree and removes leftover copy parts and private work folders, sparing
 * any entry whose name a tFile row carries. namedFiles reads those names once. removeBelow
 * recurses into plain sub-folders, skipping program parts and links. It hands each matching entry
 * to removeUnlessHeld with the file type it must have: a regular file for a part, a directory for
 * a work folder.
 */
#include "store/runparts.h"

#include "adapters/filebeside.h"
#include "adapters/privatefolder.h"
#include "adapters/programfolder.h"
#include "adapters/programparts.h"
#include "adapters/runhold.h"
#include "store/datamodule.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// The names (case folded, as stored paths are Windows paths) of every file a tFile row names, by
// its name and by the last part of its path; nothing when the rows cannot be read.
std::optional<QSet<QString>> namedFiles() {
    if (!DM->RunSQL(QStringLiteral("select FileName,FilePath from tFile")))
        return std::nullopt;
    QSet<QString> names;
    for (TQuery& q = DM->qryrun; !q.eof(); q.next()) {
        names.insert(q.asText(QStringLiteral("FileName")).toCaseFolded());
        const QString path = q.asText(QStringLiteral("FilePath"));
        // The larger separator position marks where the last part starts; with no separator, -1 +
        // 1 keeps the whole path. For example, "a\b/c.doc" yields "c.doc".
        const qsizetype separator =
            std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
        names.insert(path.mid(separator + 1).toCaseFolded());
    }
    return names;
}

void removeBelow(const QString& folder, const QSet<QString>& named) {
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        // Names are compared case-folded, so "A.DOC" on disk matches a row naming "a.doc".
        const bool rowNamed = named.contains(name.toCaseFolded());
        if (FileBeside::isPartName(name)) {
            if (!rowNamed)
                removeUnlessHeld(folder, name, S_IFREG);
        } else if (PrivateFolder::isFolderName(name)) {
            if (!rowNamed)
                removeUnlessHeld(folder, name, S_IFDIR);
        } else if (!isProgramPart(name) && entry.isDir() && !entry.isSymLink()) {
            removeBelow(entry.absoluteFilePath(), named);
        }
    }
}

} // namespace

void removeRunPartsInProjects() {
    const std::optional<QSet<QString>> named = namedFiles();
    if (named)
        removeBelow(ProgramFolder::file(QStringLiteral("Project")), *named);
}
