#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Stand-in for the named mutex: an exclusive lock file in the user's runtime folder (or, when no lock
// can be made there, in a private folder of the user's in the temporary folder), named by the
// application's default title. The kernel drops the lock when the process ends.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    // False only when a running process holds the lock; true when this process now holds it, or when
    // no lock can be made anywhere.
    bool acquired() const { return m_acquired; }

    // The executable's file name cut before its first '.', every character after the first in lower case.
    static QString defaultTitle(const QString& executableFileName);

private:
    enum class Outcome { Acquired, HeldByOther, CannotCreate };
    Outcome lockIn(const QString& lockPath);

    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};
