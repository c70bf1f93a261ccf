#pragma once

#include <QString>
#include <QStringList>

// Paths of a project's files. Stored paths keep the Windows form with backslashes and are relative
// to the program folder; a name from the user or from a stored row is used only as a bare file name.
namespace BidFiles {

// The fixed name of the imported bid document.
QString bidDocumentName();

// "Project\<project>\TBFile\File\" + name, as stored.
QString storedPath(const QString& project, const QString& name);
// The full path of the project's bid folder.
QString folderPath(const QString& project);

// A name without folder parts: not empty, no '/' or '\', not "." or "..".
bool isBareName(const QString& name);

// What keeps a name typed for an attachment from naming a file of the bid folder. A name of blanks
// alone (spaces, full-width spaces, tabs) counts as empty.
enum class NameProblem { None, Empty, ForbiddenCharacter, NotAFileName, TooLong, ProgramPart };
NameProblem checkAttachmentName(const QString& name);

// The full path a stored path stands for, or an empty text when it would lead outside the program
// folder (absolute, drive letter, "..").
QString resolveStored(const QString& stored);
// The same, but only for a file directly in the project's bid folder. A stored bid-folder path
// "Project\<project>\TBFile\File\<name>" resolves whatever characters the name holds.
QString resolveInBidFolder(const QString& project, const QString& stored);
// A bid-side row's file: in the bid folder, else wherever its stored path leads.
QString resolveAttachment(const QString& project, const QString& stored);

} // namespace BidFiles
