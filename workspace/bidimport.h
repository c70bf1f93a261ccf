#pragma once

#include "store/filechanges.h"

#include <QString>
#include <optional>

// The file and database work of importing the bid document: the new document is made in a journal
// of file changes, then put in place of the previous one together with its record.
namespace BidImport {

// A Word document by its extension (.doc or .docx, any case): it is converted, anything else copied.
bool isWordDocument(const QString& path);

// The stored path of the project's bid document when one has been imported. A row that cannot be
// read raises DataReadError: it never reads as "no document".
std::optional<QString> importedDocument(const QString& project);

// The new bid document while it is made: a file in the journal of the import's file changes (never in
// the bid folder, which is packed as a whole), removed however the import ends unless it was put in
// place. An empty path when the journal could not be made.
class StagedDocument {
public:
    // The journal serves any project: the project is named again when the document is put in place.
    explicit StagedDocument(const QString& project);
    StagedDocument(const StagedDocument&) = delete;
    StagedDocument& operator=(const StagedDocument&) = delete;

    const QString& path() const { return m_path; }
    bool copyFrom(const QString& source) const;
    FileChanges& changes() const { return m_changes; }

private:
    mutable FileChanges m_changes;
    QString m_path;
};

// Puts the staged document in place of the previous one and records it, bound to one transaction of
// the working database: the project's bid-document rows are replaced by one named shownName at the
// fixed path, and the page links of every review item of the project, whose pages belonged to the
// previous document, are emptied. The previous file (only a file of the bid folder) makes way for
// the staged document. Rows and files change together: when a statement, a step or the commit fails
// (or the run is killed), the rows and the files stay as they were and false is returned (the
// failure is logged).
[[nodiscard]] bool replaceDocument(const QString& project, const StagedDocument& staged,
                                   const std::optional<QString>& previous, const QString& shownName);

} // namespace BidImport
