#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A live run's hold on a file or folder it made: an exclusive lock (flock) on the entry, kept while
// the run needs it. A clean-up of killed runs takes the same lock without waiting before it removes
// an entry (removeUnlessHeld), so it skips what a live run holds, in this or another copy of the
// program; the kernel drops the lock of a run that is killed.
class RunHold {
public:
    RunHold() = default;
    ~RunHold();
    RunHold(RunHold&& other) noexcept;
    RunHold& operator=(RunHold&& other) noexcept;
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;

    enum class Failure { None, Lost, Error };
    // Holds the entry `name` of the folder open as `folderFd` (AT_FDCWD: `name` is a path), which
    // the caller has just made; `fd` is the file open for writing, -1 for a folder. A clean-up may
    // take the entry in the moment between making and holding it: the hold then fails with Lost (the
    // clean-up removes the entry), and the caller makes another. On a file system without locks the
    // entry is held without one; the clean-ups, which cannot lock it either, leave it.
    static RunHold take(int folderFd, const QByteArray& name, int fd, Failure* failure);

    bool isHeld() const { return m_fd >= 0; }

private:
    explicit RunHold(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// What removeUnlessHeld did with an entry.
enum class LeftoverRemoval {
    Removed,
    Held,  // a live run holds it
    Kept,  // not of the given type, through a link, another user's, gone or replaced meanwhile
    Failed // it could not be (wholly) removed
};

// The one way every clean-up of killed runs removes what they left: the entry `name` of `folder`,
// when it is itself (not through a link) of the given type (S_IFREG, or S_IFDIR with everything in
// it), belongs to this user and no live run holds it. The lock is taken first and the entry checked
// again under it, so a run cannot make and hold it between the check and the removal.
LeftoverRemoval removeUnlessHeld(const QString& folder, const QString& name, mode_t type);
