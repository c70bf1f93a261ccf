#pragma once

#include <QString>

// The program folder is the executable's folder; everything the program keeps lives under it.
// Tests point it at a temporary folder.
namespace ProgramFolder {

QString path();
void setPath(const QString& folder);

// File name of the running executable (without folder); tests may set another.
QString executableName();
void setExecutableName(const QString& name);

// Resolves a path relative to the program folder. Stored paths keep their Windows form with
// backslashes; they are turned into '/' here and nowhere else.
QString file(const QString& relative);

// The full path a stored path (relative to the program folder, Windows form) stands for; empty when
// it would lead outside the program folder (absolute, a drive letter, or climbing with "..").
QString storedFile(const QString& stored);

// Converts a relative path to the stored (Windows) form.
QString storedForm(const QString& relative);

} // namespace ProgramFolder
