#pragma once

#include "adapters/runhold.h"

#include <QString>

#include <sys/types.h>

// A private folder for the intermediate files of a large job, made beside the job's target: a unique
// name, created with mode 0700, removed with everything in it when the object goes. Lying in the
// target's folder, the intermediates need the room the target needs, and never go to the system's
// temporary folder. The folder is held (RunHold) while the object lives, so no clean-up of killed
// runs takes it meanwhile.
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
    // (by name, not through a link) that belong to this user and that no live run holds.
    static void removeLeftovers(const QString& parentFolder);
    // Whether a name has the shape of a private folder's name.
    static bool isFolderName(const QString& name);

    // The number of bytes a folder's path grows by when a file of it lies in a private folder.
    static constexpr int kExtraPathBytes = 23; // "/.velmorant-work-XXXXXX"

private:
    QString m_path;
    RunHold m_hold;
};

// Removes what a killed run of the program left in a folder: the entries whose name `isLeftover`
// accepts, each by removeUnlessHeld with the given type (S_IFDIR or S_IFREG).
void removeRunLeftovers(const QString& folder, bool (*isLeftover)(const QString& name), mode_t type);
