/*
 * Checks an extraction against its Limits: a ratio check for each member and for the whole
 * archive, and a free-space budget read once at construction. Each check returns true, or false
 * after storing its message in error when one is given.
 */
#include "adapters/unpacklimits.h"

#include "adapters/freespace.h"

#include <limits>

namespace ZipArchive {

namespace {

bool refuse(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Past the grace, no more than maxRatio times `from`.
bool withinRatio(const Limits& limits, qint64 size, qint64 from) {
    // With the defaults, 300 MiB from 2 MiB gives 300 / 100 = 3 > 2, so it is refused; from 3 MiB
    // it passes. Integer division floors.
    return size <= limits.graceBytes || size / limits.maxRatio <= from;
}

} // namespace

UnpackLimits::UnpackLimits(const Limits& limits, qint64 archiveSize, const QString& targetFolder)
    : m_limits(limits), m_archiveSize(archiveSize) {
    const qint64 available = FreeSpace::available(targetFolder);
    // When the room is unknown the budget has no bound. Otherwise it may be negative: 50 MiB free
    // minus 64 kept refuses every write.
    m_budget = available < 0 ? std::numeric_limits<qint64>::max() : available - limits.keepFree;
}

bool UnpackLimits::memberFits(const QString& member, qint64 size, qint64 packed, QString* error) const {
    return withinRatio(m_limits, size, packed) ||
           refuse(error, QStringLiteral("压缩文件成员解压后过大：") + member);
}

bool UnpackLimits::archiveFits(qint64 total, QString* error) const {
    return withinRatio(m_limits, total, m_archiveSize) || refuse(error, QStringLiteral("压缩文件解压后过大"));
}

bool UnpackLimits::roomFits(qint64 bytes, const QString& member, QString* error) const {
    const QString text = QStringLiteral("磁盘空间不足，无法解压文件");
    return bytes <= m_budget || refuse(error, member.isEmpty() ? text : text + QStringLiteral("：") + member);
}

} // namespace ZipArchive
