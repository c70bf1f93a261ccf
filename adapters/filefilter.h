#pragma once

#include <QString>

// A file dialog filter entry "label (pattern)" whose pattern takes the extension in any case
// ("*.tFile" also finds "x.TFILE" and "x.tfile"): file names on Windows carry no case, and files
// copied from there keep whatever case they had.
QString anyCaseFilter(const QString& label, const QString& extension);
