#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The file and database work of importing the bid document: the new document is made beside the
// project's bid folder, then put in place of the previous one together with its record.
namespace BidImport {

// A Word document by its extension (.doc or .docx, any case): it is converted, anything else copied.
bool isWordDocument(const QString& path);

// The stored path of the project's bid document when one has been imported. A row that cannot be
// read raises DataReadError: it never reads as "no document".
std::optional<QString> importedDocument(const QString& project);

// The new bid document while it is made: a file in the project's folder beside TBFile (never in the
// bid folder, which is packed as a whole). Creating it makes the bid folder and clears a leftover;
// it is removed however the import ends unless it was put in place, and so are the folders it made
// when nothing was put in them.
class StagedDocument {
public:
    explicit StagedDocument(const QString& project);
    ~StagedDocument();
    StagedDocument(const StagedDocument&) = delete;
    StagedDocument& operator=(const StagedDocument&) = delete;

    const QString& path() const { return m_path; }
    bool copyFrom(const QString& source) const;

private:
    const QString m_path;
    const QStringList m_madeFolders; // taken away again when still empty
};

// Puts the staged document in place of the previous one and records it, in one transaction of the
// working database: the project's bid-document rows are replaced by one named shownName at the
// fixed path, and the page links of every review item of the project, whose pages belonged to the
// previous document, are emptied. The previous file (only a file of the bid folder) makes way for
// the staged document under the fixed name. Rows and files change together: when a statement, the
// move or the commit fails, the rows stay as they were, the previous file is put back and false is
// returned (the failure is logged).
[[nodiscard]] bool replaceDocument(const QString& project, const StagedDocument& staged,
                                   const std::optional<QString>& previous, const QString& shownName);

} // namespace BidImport
