#pragma once

#include <QList>
#include <QString>
#include <optional>

class TDM;

// One tFile row of a project as the readers below return it.
struct StoredFileRow {
    QString fileName;
    QString filePath; // relative to the program folder, as stored
    qint64 fileType = 0;
};

// Reads of a project's stored documents through the data module's statement query (qryrun, which
// then holds the rows read). A select that fails is never taken for one without rows: it throws
// DataReadError (AppError without a connection), which ends the caller's step with its message.
// Where several rows match, the first row the database returns is used.
namespace StoredFiles {

// Which rows count as the bid document: the bid side's FileType 4 row, or a FileType 4 row of
// either side.
enum class Side { Bid, Any };

// The project's bid document.
std::optional<StoredFileRow> bidDocument(TDM& dm, const QString& project, Side side = Side::Bid);

// The project's tender document (tender side, FileType 0).
std::optional<StoredFileRow> tenderDocument(TDM& dm, const QString& project);

// The project's rows of the bid document and of the other bid attachments (FileType 4 or 5, either
// side), in the order the database returns them.
QList<StoredFileRow> bidDocumentAndAttachments(TDM& dm, const QString& project);

} // namespace StoredFiles
