#pragma once

#include <QFileInfo>
#include <QString>

// A path that names a regular file that exists (a link to one counts); an empty path never does.
inline bool isExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}
