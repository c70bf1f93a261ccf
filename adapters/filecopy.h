#pragma once

#include <QString>

// Copies a file over the target: written into a new file beside the target (FileBeside) and renamed
// over it, so the target is either the old file or the complete copy. False when the copy could not
// be made.
bool copyFileReplacing(const QString& source, const QString& target);

// Moves a file over the target (a rename, or a copy and delete across file systems). Both are file
// steps offered to FileStepSeam (filesteps.h): the copy, the commit of its part and the move.
bool moveFileReplacing(const QString& source, const QString& target);
