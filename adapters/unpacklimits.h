#pragma once

#include <QString>

namespace ZipArchive {

// Bounds on what an extraction unpacks, so that a small archive cannot fill the disk.
struct Limits {
    // Up to this size a member, or the whole archive, is not judged by its ratio: small files reach
    // high ratios (an emptied SQLite database several hundred to one).
    qint64 graceBytes = qint64(256) << 20;
    // Past the grace, a member may not unpack to more than this many times its packed size, nor the
    // archive to more than this many times the archive file's size.
    qint64 maxRatio = 100;
    // The target's file system keeps at least this much free after the extraction.
    qint64 keepFree = qint64(64) << 20;
};

// The limits of one extraction into one folder. The same three judgements weigh what the archive's
// directory says, before anything is written, and what its data brings while it is unpacked; each
// answers false with its reason in `error`.
class UnpackLimits {
public:
    // The room in targetFolder is read once, here (FreeSpace); where it cannot be learnt, the other
    // limits still hold.
    UnpackLimits(const Limits& limits, qint64 archiveSize, const QString& targetFolder);

    // A member that unpacks to `size` bytes from `packed` bytes stays within its ratio.
    bool memberFits(const QString& member, qint64 size, qint64 packed, QString* error) const;
    // The archive, unpacking to `total` bytes, stays within its ratio to the archive file.
    bool archiveFits(qint64 total, QString* error) const;
    // `bytes` written into the target leave the room that must stay free; `member` names the member
    // being written, empty when the whole is weighed.
    bool roomFits(qint64 bytes, const QString& member, QString* error) const;

private:
    Limits m_limits;
    qint64 m_archiveSize;
    qint64 m_budget;
};

} // namespace ZipArchive
