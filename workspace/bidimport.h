#pragma once

#include <QString>
#include <optional>

// The file and database work of importing the bid document: the new document is made beside the
// project's bid folder, then put in place of the previous one, and only then recorded.
namespace BidImport {

// A Word document by its extension (.doc or .docx, any case): it is converted, anything else copied.
bool isWordDocument(const QString& path);

// The stored path of the project's bid document when one has been imported.
std::optional<QString> importedDocument(const QString& project);

// The new bid document while it is made: a file in the project's folder beside TBFile (never in the
// bid folder, which is packed as a whole). Creating it makes the bid folder and clears a leftover;
// it is removed however the import ends unless it was put in place.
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
};

// Removes the previous document's file (only a file of the bid folder, and not when it is the
// target itself) and moves the staged document to the bid folder under the fixed name. False when
// the move failed.
bool putInPlace(const QString& project, const StagedDocument& staged, const std::optional<QString>& previous);

// Replaces the project's bid-document row by one named shownName at the fixed path and empties the
// page links of every review item of the project, whose pages belonged to the previous document.
// Their results are not looked at.
void recordImport(const QString& project, const QString& shownName);

} // namespace BidImport
