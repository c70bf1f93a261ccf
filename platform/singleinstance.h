#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Stand-in for the named mutex: an exclusive lock file in the user's runtime folder, named by the
// application's default title. The kernel drops the lock when the process ends.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    // True when this process now holds the lock; false when another process holds it.
    bool acquired() const { return m_acquired; }

    // The executable's file name cut before its first '.', every character after the first in lower case.
    static QString defaultTitle(const QString& executableFileName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};
