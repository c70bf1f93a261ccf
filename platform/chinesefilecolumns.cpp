/*
 * Replaces the kind and modification-date texts of a QFileSystemModel with Chinese kind names and
 * a date in the current default QLocale. Any other column, role or source model passes through
 * unchanged.
 */
#include "platform/chinesefilecolumns.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

namespace {
// The columns of QFileSystemModel.
constexpr int kTypeColumn = 2;
constexpr int kModifiedColumn = 3;

QString kindOf(const QFileInfo& info) {
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    // A file without a suffix shows as plain 文件; report.pdf gives "pdf 文件".
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
}
} // namespace

QVariant ChineseFileColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole ||
        (index.column() != kTypeColumn && index.column() != kModifiedColumn))
        return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kTypeColumn)
        return kindOf(info);
    return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
}
