#pragma once

#include <QString>

class QTextEdit;

// The report of "生成": one line per message, failures in red; a text with line breaks becomes
// several lines. Other lines take the pane's own text colour.
void appendPaneLine(QTextEdit* pane, const QString& text, bool failure = false);
