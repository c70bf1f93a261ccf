#pragma once

#include <QString>

// The file and database work behind the bid attachment list: its files lie in the project's bid
// folder, which goes into the bid package as a whole, so a file stays there only with its row.
namespace BidAttachments {

// Copies source into the bid folder as name and lists it as a bid-side file of this kind with the
// remark. The row is written only once the file lies in the bid folder; when the row fails the copy
// is removed again. False when name is no usable file name, a file of that name is there already,
// or the copy or the row failed: nothing is then stored.
[[nodiscard]] bool add(const QString& project, const QString& source, const QString& name, int kind,
                       const QString& remark);

// Removes an attachment as the list shows it: every row of the project with this name and kind (the
// kind's decimal text; one that is no number makes the delete fail), and its file, only when the
// stored path names a file of the bid folder (whatever else the row says) and no row left names
// that file. Rows and file go together: the file is set aside inside the delete's transaction and
// put back when the commit fails. False when nothing was removed (the failure is logged).
[[nodiscard]] bool remove(const QString& project, const QString& name, const QString& storedPath,
                          const QString& kind);

// Whether a row of tFile (any project) names this file, as the rows' stored paths resolve. Raises
// DataReadError when the rows cannot be read.
bool namedByARow(const QString& file);

} // namespace BidAttachments
