#pragma once

#include <QString>

#include <sys/types.h>

class QRegularExpression;

// A private folder for the intermediate files of a large job, made beside the job's target: a unique
// name, created with mode 0700, removed with everything in it when the object goes. Lying in the
// target's folder, the intermediates need the room the target needs, and never go to the system's
// temporary folder.
class PrivateFolder {
public:
    explicit PrivateFolder(const QString& parentFolder);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

    // Removes the private folders that a killed run left in parentFolder: only folders of this kind
    // (by name, not through a link) that belong to this user.
    static void removeLeftovers(const QString& parentFolder);

    // The number of bytes a folder's path grows by when a file of it lies in a private folder.
    static constexpr int kExtraPathBytes = 23; // "/.velmorant-work-XXXXXX"

private:
    QString m_path;
};

// Removes what a killed run of the program left in a folder: the entries whose name matches `name`
// and that are themselves (not through a link) of the given type, S_IFDIR or S_IFREG, and belong to
// this user; a folder goes with everything in it.
void removeRunLeftovers(const QString& folder, const QRegularExpression& name, mode_t type);
