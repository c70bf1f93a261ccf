#pragma once

#include "adapters/runhold.h"

#include <QString>

// A folder made under a name the caller chooses, held (RunHold) while the object lives and removed
// with everything in it when the object goes. It is made exclusively: a folder already there under
// that name (another run's, or what a killed one left) is never taken over.
class HeldFolder {
public:
    explicit HeldFolder(const QString& path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool isValid() const { return m_hold.isHeld(); }
    // Not made as the name is taken: try another.
    bool nameTaken() const { return m_nameTaken; }
    QString path() const { return m_path; }

private:
    QString m_path;
    RunHold m_hold;
    bool m_nameTaken = false;
};
