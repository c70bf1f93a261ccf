#pragma once

#include <QString>

// Whatever the program makes for its own use among the bidder's files (a part being written, a work
// folder, a journal) is named with this prefix, and nothing so named is ever packed into a project
// file or a bid: a part of a killed run is no file of the bidder's.
inline constexpr char kProgramPartPrefix[] = ".velmorant-";

inline bool isProgramPart(const QString& name) {
    return name.startsWith(QLatin1String(kProgramPartPrefix));
}
