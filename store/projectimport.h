#pragma once

#include <QString>

class QDateTime;
class QWidget;

// Extracts every member of the archive into the folder, creating sub-folders; 0, or -1 when the
// archive cannot be opened or extracted or is refused (a member that would land outside the folder),
// with the reason in `cause`.
int UnzipFile(const QString& archivePath, const QString& targetFolder, QString* cause = nullptr);

// Closes DM->qryexport, gives it the select text and opens it; an error is raised to the caller.
void OpenExportQuery(const QString& sql);

// Copies the rows of the connected project database (qryexport) into the working database and the
// listed files from the extracted bid and tender folders into Project\<name>\. With replaceExisting the
// project's old rows are deleted in the same transaction. The new folder is put together in the
// journal of the file changes (filechanges.h) and swapped with the old one inside the transaction;
// every step is checked, and a failure (or a kill) leaves the database and the Project folder as they
// were. 0, or -1 with the message to show in sMsg.
int ImportPrjData(const QString& sPrjName, const QString& bidFolder, const QString& tenderFolder,
                  bool replaceExisting, QString& sMsg);

// The import of a project file, with its questions and messages: true when a project was imported.
bool importProjectFile(QWidget* parent, const QString& fileName);

// Name of the temporary import folder for a local date and time: "YYYY年MM月DD日HH时MM分SS秒".
QString importFolderName(const QDateTime& at);
