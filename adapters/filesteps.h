#pragma once

#include <QString>
#include <functional>

// The file steps that operations on a project take (rename, remove, make a folder, and the copies of
// filecopy.h), each first offered to a hook that only tests set. A test refuses each step of an
// operation in turn, or ends the process there, as it does with the data module's statements. A
// refused step fails as one that met an I/O error does (errno EIO) and changes nothing.
namespace FileSteps {

// Renames a file or folder (rename(2): a file replaces a file of that name, a folder only an empty one).
[[nodiscard]] bool rename(const QString& from, const QString& to);
// Removes a file or a link (not what it points to); true when nothing of that name is left.
[[nodiscard]] bool removeFile(const QString& path);
// Removes a folder with everything in it, never following a link; true when nothing of that name is left.
[[nodiscard]] bool removeTree(const QString& path);
// Makes a folder and the folders above it that are missing.
[[nodiscard]] bool makePath(const QString& path);

} // namespace FileSteps

// For tests only: the hook that sees each file step before it runs.
namespace FileStepSeam {

// Gets the step's kind ("rename", "remove", "remove tree", "make path", "copy", "commit part", and
// "journal" for a record written to a journal before the step it announces) and the path it acts on;
// true refuses the step.
using Hook = std::function<bool(const char* kind, const QString& path)>;

// Sets the hook (an empty one lets every step run) and returns the one it replaces.
Hook setHook(Hook hook);

// Offers the step to the hook: false (with errno EIO) when it is refused.
[[nodiscard]] bool admit(const char* kind, const QString& path);

} // namespace FileStepSeam
