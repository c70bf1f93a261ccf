// Member names of a zip archive from outside (an exported project): raw name bytes with or without
// the UTF-8 flag, decoded and checked as the archive reader does, then a whole archive of such
// members extracted. Nothing may land outside the target folder, and no link may be made.
#include "adapters/textcodec.h"
#include "adapters/ziparchive.h"
#include "tests/support/adapters/rawzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <tuple>

namespace {

constexpr quint32 kRegular = 0100644;
constexpr quint32 kFolder = 040755;
constexpr quint32 kLink = 0120777;

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A checked path, put below a root, stays below it.
void requireInside(const QString& checked) {
    if (checked.isEmpty())
        return;
    require(!checked.contains(QChar(0)));
    const QString root = QStringLiteral("/root/target");
    const QString placed = QDir::cleanPath(root + QLatin1Char('/') + checked);
    require(placed.startsWith(root + QLatin1Char('/')));
}

// Everything below the work folder is the archive, the target folder's ancestors and what the
// target holds, with no link among it.
void requireContained(const QString& work, const QString& target) {
    QDirIterator it(work, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo info(entry);
        require(!info.isSymLink());
        const bool expected = entry == work + QStringLiteral("/in.zip") || target.startsWith(entry + '/') ||
                              entry == target || entry.startsWith(target + '/');
        require(expected);
    }
}

// A memory file system where there is one: on a disk file system, making and removing the folders of
// each input costs far more than the extraction under test.
QString workParent() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

} // namespace

// Member names pass through the character type, which the program's start-up makes UTF-8.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    QList<RawZip::Member> members;
    const int count = input.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        RawZip::Member member;
        const auto kind = input.ConsumeIntegral<std::uint8_t>();
        member.utf8Flag = kind & 1;
        member.unixMode = (kind & 6) == 2 ? kFolder : (kind & 6) == 4 ? kLink : kRegular;
        const std::string name = input.ConsumeRandomLengthString(96);
        member.name = QByteArray(name.data(), static_cast<qsizetype>(name.size()));
        const std::string content = input.ConsumeRandomLengthString(16);
        member.data = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
        members.append(member);

        requireInside(ZipArchive::safeMemberPath(QString::fromUtf8(member.name)));
        requireInside(ZipArchive::safeMemberPath(decodeGb18030(member.name)));
    }

    static const QTemporaryDir folder(workParent() + QStringLiteral("/velmorant-fuzz-XXXXXX"));
    const QString work = folder.filePath(QStringLiteral("work"));
    QDir(work).removeRecursively();
    const QString target = work + QStringLiteral("/a/b/target");
    require(QDir().mkpath(target));
    RawZip::write(work + QStringLiteral("/in.zip"), members);
    QString error;
    std::ignore = ZipArchive::extract(work + QStringLiteral("/in.zip"), target, &error);
    requireContained(work, target);
    return 0;
}
