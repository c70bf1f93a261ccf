/*
 * Reads tFile rows into StoredFileRow values through dm.qryrun. The single-row readers share
 * firstRow, which opens the select and converts only the current row. The list reader walks every
 * row. Afterwards qryrun still holds the rows that were read.
 */
#include "store/storedfiles.h"

#include "store/datamodule.h"
#include "store/filekinds.h"

namespace StoredFiles {

namespace {

// Reads the current row's three columns by name, so the order of the columns in the select does
// not matter.
StoredFileRow currentRow(const TQuery& rows) {
    return {rows.asText(QStringLiteral("FileName")), rows.asText(QStringLiteral("FilePath")),
            rows.asInteger(QStringLiteral("FileType"))};
}

// A failed open throws rather than returning, so eof right after the open means the select
// succeeded with no rows.
std::optional<StoredFileRow> firstRow(TDM& dm, const QString& sql, const SqlParams& params) {
    dm.qryrun.open(sql, params);
    if (dm.qryrun.eof())
        return std::nullopt;
    return currentRow(dm.qryrun);
}

} // namespace

std::optional<StoredFileRow> bidDocument(TDM& dm, const QString& project, Side side) {
    // Side::Any drops the FileZTType condition, so a matching row of either side can be returned.
    if (side == Side::Any)
        return firstRow(dm, QStringLiteral("select * from tFile where PrjName=? and FileType=?"),
                        {project, FileKind::BidDocument});
    return firstRow(dm, QStringLiteral("select * from tFile where PrjName=? and FileType=? and FileZTType=?"),
                    {project, FileKind::BidDocument, FileSide::Bid});
}

std::optional<StoredFileRow> tenderDocument(TDM& dm, const QString& project) {
    return firstRow(dm, QStringLiteral("select * from tFile where PrjName=? and FileZTType=? and FileType=?"),
                    {project, FileSide::Tender, FileKind::TenderDocument});
}

QList<StoredFileRow> bidDocumentAndAttachments(TDM& dm, const QString& project) {
    QList<StoredFileRow> found;
    // The in list binds both file kinds, so a single select returns both kinds of row.
    dm.qryrun.open(QStringLiteral("select * from tFile where PrjName=? and FileType in (?,?)"),
                   {project, FileKind::BidDocument, FileKind::BidAttachment});
    // rows refers to dm.qryrun itself, so the loop moves the shared query and leaves it at eof.
    for (TQuery& rows = dm.qryrun; !rows.eof(); rows.next())
        found.append(currentRow(rows));
    return found;
}

} // namespace StoredFiles
