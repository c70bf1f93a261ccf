#include "workspace/bidattachments.h"

#include "adapters/filecopy.h"
#include "store/datamodule.h"
#include "store/filekinds.h"
#include "workspace/bidfiles.h"

#include <QDir>
#include <QFile>
#include <tuple>

namespace BidAttachments {

bool add(const QString& project, const QString& source, const QString& name, int kind,
         const QString& remark) {
    const QString folder = BidFiles::folderPath(project);
    const QString target = folder + QLatin1Char('/') + name;
    const bool stored = BidFiles::checkAttachmentName(name) == BidFiles::NameProblem::None &&
                        QDir().mkpath(folder) && copyFileReplacing(source, target);
    const bool listed =
        stored &&
        DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath,"
                                  "FileBZ) values (?,?,?,?,?,?)"),
                   {project, FileSide::Bid, name, kind, BidFiles::storedPath(project, name), remark});
    if (stored && !listed)
        QFile::remove(target);
    return listed;
}

void remove(const QString& project, const QString& name, const QString& storedPath, const QString& kind) {
    const QString path = BidFiles::resolveInBidFolder(project, storedPath);
    if (!path.isEmpty())
        QFile::remove(path);
    std::ignore =
        DM->ExcSQL(QStringLiteral("delete from tFile where PrjName=? and FileName=? and FileType=?"),
                   {project, name, SqlValue::number(kind)});
}

} // namespace BidAttachments
