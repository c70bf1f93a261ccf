/*
 * Wraps file renames, removals and folder creation so that each step first passes a process-wide
 * hook that can make it fail. A step the hook refuses returns false with errno set to EIO, as a
 * real failure would.
 */
#include "adapters/filesteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace FileStepSeam {

namespace {
Hook& current() {
    static Hook hook;
    return hook;
}
} // namespace

Hook setHook(Hook hook) {
    return std::exchange(current(), std::move(hook));
}

bool admit(const char* kind, const QString& path) {
    // An empty hook admits every step; a hook returning true makes the step fail.
    if (current() && current()(kind, path)) {
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace FileStepSeam

namespace FileSteps {

bool rename(const QString& from, const QString& to) {
    return FileStepSeam::admit("rename", from) &&
           std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool removeFile(const QString& path) {
    if (!FileStepSeam::admit("remove", path))
        return false;
    // A file already gone counts as removed.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool removeTree(const QString& path) {
    if (!FileStepSeam::admit("remove tree", path))
        return false;
    const QFileInfo info(path);
    // Links, even to folders, are unlinked themselves and never followed; a missing path counts as
    // removed.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return ::unlink(QFile::encodeName(path).constData()) == 0;
    // removeRecursively follows no link: a link inside goes, not what it points to.
    return !info.exists() || QDir(path).removeRecursively();
}

bool makePath(const QString& path) {
    return FileStepSeam::admit("make path", path) && QDir().mkpath(path);
}

} // namespace FileSteps
