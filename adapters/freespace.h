#pragma once

#include <QString>
#include <functional>

// The room left on the file system that holds a folder, as an extraction weighs it before writing.
namespace FreeSpace {

// The bytes this user may still write on the file system of `folder` (of its nearest folder that
// exists), or -1 when that cannot be learnt.
qint64 available(const QString& folder);

// For tests only: answers in place of the file system, so that a test never depends on the room
// left on a shared disk. The program never sets one.
using Reader = std::function<qint64(const QString& folder)>;

// Sets the reader (an empty one reads the file system again) and returns the one it replaces.
Reader setReader(Reader reader);

} // namespace FreeSpace
