#pragma once

#include <QString>

// A failure text as the bidder reads it, its cause in brackets after it ("导入文件失败[解压缩文件失败]");
// without a cause, the text alone.
inline QString withCause(const QString& text, const QString& cause) {
    return cause.isEmpty() ? text : text + QLatin1Char('[') + cause + QLatin1Char(']');
}
