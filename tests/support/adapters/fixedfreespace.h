#pragma once

#include "adapters/freespace.h"

#include <utility>

// For as long as it lives, every file system has `bytes` free as extractions weigh it, whatever the
// disk beneath holds.
class FixedFreeSpace {
public:
    explicit FixedFreeSpace(qint64 bytes)
        : m_previous(FreeSpace::setReader([bytes](const QString&) { return bytes; })) {}
    ~FixedFreeSpace() { FreeSpace::setReader(std::move(m_previous)); }
    FixedFreeSpace(const FixedFreeSpace&) = delete;
    FixedFreeSpace& operator=(const FixedFreeSpace&) = delete;

private:
    FreeSpace::Reader m_previous;
};
