/*
 * Copies a file into a part beside the target and commits it by rename. A move renames directly
 * and falls back to copy-then-remove only across file systems.
 */
#include "adapters/filecopy.h"

#include "adapters/filebeside.h"
#include "adapters/filesteps.h"

#include <QFile>
#include <cerrno>
#include <cstdio>

namespace {

constexpr qint64 kCopyBlock = 1 << 20;

bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool copyData(QFile& in, QFile& out) {
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), kCopyBlock);
        if (n < 0)
            return false;
        // At end of input, the flush pushes any bytes QFile still buffers to the part's descriptor
        // before commit.
        if (n == 0)
            return out.flush();
        if (out.write(block.constData(), n) != n)
            return false;
    }
}

} // namespace

bool copyFileReplacing(const QString& source, const QString& target) {
    if (!FileStepSeam::admit("copy", target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    FileBeside part(target);
    if (!part.isOpen())
        return false;
    {
        // The scope closes this QFile before commit while the descriptor stays open, since the
        // part's commit fsyncs and closes it.
        QFile out;
        if (!out.open(part.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
            !copyData(in, out))
            return false;
    }
    return part.commit();
}

bool moveFileReplacing(const QString& source, const QString& target) {
    if (!FileStepSeam::admit("move", source))
        return false;
    if (renameOver(source, target))
        return true;
    // EXDEV means source and target lie on different file systems, where rename cannot work; any
    // other error is final.
    if (errno != EXDEV)
        return false;
    return copyFileReplacing(source, target) && FileSteps::removeFile(source);
}
