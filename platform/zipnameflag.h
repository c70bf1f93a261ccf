#pragma once

#include <QString>

namespace ZipArchive {

// Sets the language-encoding flag (general-purpose bit 11: the name is UTF-8) on every member of a
// finished zip archive, in its local header and its central-directory entry. libarchive sets it only
// on names outside ASCII. Patches a few header bytes in place; data is not touched.
bool markAllNamesUtf8(const QString& archivePath);

} // namespace ZipArchive
