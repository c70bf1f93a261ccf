/*
 * Tries up to 60 folder names, one for each second from the start time, and returns the first
 * HeldFolder that is valid.
 */
#include "store/unpackfolder.h"

#include "adapters/heldfolder.h"
#include "adapters/programfolder.h"
#include "store/projectimport.h"

namespace {
// Later seconds tried when the start's name is taken.
constexpr int kSecondsTried = 60;
} // namespace

std::unique_ptr<HeldFolder> makeUnpackFolder(const QDateTime& start) {
    for (int second = 0; second < kSecondsTried; ++second) {
        auto folder = std::make_unique<HeldFolder>(ProgramFolder::path() + QLatin1Char('/') +
                                                   importFolderName(start.addSecs(second)));
        if (folder->isValid())
            return folder;
        // Any failure other than a taken name ends the search at once instead of trying the next
        // second.
        if (!folder->nameTaken())
            return nullptr;
    }
    // All 60 names were taken.
    return nullptr;
}
