#pragma once

#include <QString>

// The full path of a stored FilePath, which is relative to the program folder; empty when the stored
// path would lead outside it (absolute, a drive, or climbing with "..").
QString storedFilePath(const QString& stored);
