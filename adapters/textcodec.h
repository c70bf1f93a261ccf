#pragma once

#include <QByteArray>
#include <QString>

// Text that may come from Chinese Windows: UTF-8 (BOM or valid UTF-8) or else GB18030.
QString decodeUtf8OrGb18030(const QByteArray& bytes);
// GBK / GB18030 bytes to text and back (archive member names without the UTF-8 flag).
QString decodeGb18030(const QByteArray& bytes);
QByteArray encodeGb18030(const QString& text);
bool isValidUtf8(const QByteArray& bytes);
