#pragma once

#include "adapters/runhold.h"

#include <QString>

#include <sys/types.h>

// A new file written beside its target and renamed over it when complete. The file gets a unique
// name, is created exclusively (never through a planted link nor into an existing file) and is
// readable and writable by its owner only while it is written; the finished file gets the mode a
// plain save gives (0666 less the umask). Without commit() it is removed. The part is held (RunHold)
// from its making until it is renamed or removed, so no clean-up of killed runs takes it meanwhile.
class FileBeside {
public:
    explicit FileBeside(const QString& target);
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The open file descriptor; it stays owned by this object.
    int handle() const { return m_fd; }
    QString path() const { return m_path; }

    // Writes everything to disk, gives the file its finished mode, closes it and renames it over the
    // target.
    bool commit();

    // Removes the parts that a killed run left in the folder: only regular files of this kind (by
    // name, not through a link) that belong to this user and that no live run holds.
    static void removeLeftovers(const QString& folder);
    // Whether a name has the shape of a part's name.
    static bool isPartName(const QString& name);

private:
    QString m_target;
    QString m_path;
    // The folder it lies in, held open: a part not committed goes from there even when the folder
    // was renamed meanwhile.
    int m_folderFd = -1;
    QByteArray m_name;
    int m_fd = -1;
    RunHold m_hold;
    bool m_committed = false;
};

// The process's umask, read without changing it where the system tells it.
mode_t currentUmask();
