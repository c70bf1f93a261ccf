/*
 * Builds the message shown for a failed database read and sorts SQLite errors into a few causes.
 * The constructor composes that message from file, cause and library text. messageFor composes it
 * again for another file name, keeping the same cause and library text.
 */
#include "store/datareaderror.h"

#include <sqlite3.h>

namespace {

QString causeText(DataReadError::Cause cause) {
    switch (cause) {
    case DataReadError::Cause::MissingTableOrColumn:
        return QStringLiteral("文件中缺少所需的数据表或字段");
    case DataReadError::Cause::Damaged:
        return QStringLiteral("数据文件已经损坏");
    case DataReadError::Cause::OverLimit:
        return QStringLiteral("数据量超出上限，文件可能已经损坏");
    case DataReadError::Cause::OutOfMemory:
        return QStringLiteral("内存不足");
    case DataReadError::Cause::Other:
        break;
    }
    return QStringLiteral("数据读取错误");
}

QString composed(const QString& file, DataReadError::Cause cause, const QString& libraryText) {
    QString text = QStringLiteral("读取文件“") + file + QStringLiteral("”失败：") + causeText(cause);
    // An empty library text adds no parentheses, so the message then ends with the cause.
    if (!libraryText.isEmpty())
        text += QStringLiteral("（") + libraryText + QStringLiteral("）");
    return text;
}

} // namespace

DataReadError::DataReadError(const QString& file, Cause cause, const QString& libraryText)
    : AppError(composed(file, cause, libraryText)), m_file(file), m_cause(cause), m_libraryText(libraryText) {
}

DataReadError::Cause DataReadError::causeOf(int resultCode, const QString& libraryText) {
    // Masking with 0xFF reduces an extended result code to its primary code, so every extended
    // corruption code still maps to Damaged.
    switch (resultCode & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return Cause::Damaged;
    case SQLITE_TOOBIG:
        return Cause::OverLimit;
    case SQLITE_NOMEM:
        return Cause::OutOfMemory;
    default:
        break;
    }
    // Codes alone do not single out a missing table or column, so the library's text prefix
    // decides; any other text becomes Other.
    if (libraryText.startsWith(QStringLiteral("no such table")) ||
        libraryText.startsWith(QStringLiteral("no such column")))
        return Cause::MissingTableOrColumn;
    return Cause::Other;
}

QString DataReadError::messageFor(const QString& file) const {
    return composed(file, m_cause, m_libraryText);
}
