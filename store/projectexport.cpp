#include "store/projectexport.h"

#include "adapters/filebeside.h"
#include "adapters/ziparchive.h"
#include "store/projectdelete.h"
#include "store/projectname.h"
#include "store/stagingdatabase.h"

#include <QFileInfo>

namespace {

const QString kExportFailed = QStringLiteral("导出文件失败");

// What a project file carries: the project's rows of every table, numbers written as numbers.
StagedRows projectRows(const char* table, QStringList columns, QStringList numbers) {
    return {QStringLiteral("select * from ") + QLatin1String(table) + QStringLiteral(" where PrjName=?"),
            QLatin1String(table), std::move(columns), std::move(numbers)};
}

const StagingContent& exportContent() {
    static const StagingContent content = {
        {"PrjName", "PrjType", "PrjWay", "PBBF", "CreateTime", "TypeIndex", "Mac", "JMMac", "IDE", "JMIDE"},
        {
            projectRows("tOpenBidSet",
                        {"NodeName", "ControlName", "ControlType", "DataType", "ControlCaption", "IsTBBJ",
                         "NodeData"},
                        {"IsTBBJ"}),
            projectRows("tFile", {"FileName", "FileType", "FileZTType", "FilePath", "FileBZ"},
                        {"FileType", "FileZTType"}),
            projectRows("tPassReview", {"psType", "psElement", "Location"}, {}),
            projectRows("tScoringReview", {"pfType", "pfElement", "Location"}, {}),
            projectRows("tZBSourceInfo", {"NodeName", "NodeCaption", "NodeData", "ControlType"},
                        {"ControlType"}),
        }};
    return content;
}

} // namespace

int exportProjectFile(const QString& sPrjName, const QString& fileName, QString& sMsg) {
    sMsg.clear();
    try {
        sMsg = refillStaging(sPrjName, exportContent());
        if (!sMsg.isEmpty())
            return -1;
        // A name from an old database that could lead outside Project\ is never zipped.
        if (!isBareFileName(sPrjName)) {
            sMsg = kExportFailed;
            return -1;
        }
        // The project file must carry the rows just staged: a failed copy fails the export.
        if (!copyStagingToProject(sPrjName)) {
            sMsg = kExportFailed;
            return -1;
        }
        FileBeside::removeLeftovers(QFileInfo(fileName).absolutePath()); // what a killed export left
        QString error;
        if (!ZipArchive::zipFolder(projectFolder(sPrjName), fileName, &error)) {
            sMsg = kExportFailed + QStringLiteral("[") + error + QStringLiteral("]");
            return -1;
        }
    } catch (const std::exception&) {
        sMsg = kExportFailed;
        return -1;
    }
    return 0;
}
