#pragma once

#include <QImage>
#include <QString>

// The electronic seal as installed on this machine: the seal picture in the program folder's "Seal"
// folder. Creating the engine fails when the seal is not installed; it holds no widget, so any
// thread may create it (the start-up probe does so on a worker thread).
class SealEngine {
public:
    // Throws AppError when no seal picture is installed or it cannot be read.
    SealEngine();

    const QImage& picture() const { return m_picture; }

    // The installed seal picture: "Seal/seal.png", else the first picture of that folder by name;
    // empty when there is none.
    static QString picturePath();

private:
    QImage m_picture;
};
