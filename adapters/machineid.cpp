/*
 * Reads identifiers of this machine from Linux: hardware addresses from the per-adapter files
 * under sysClassNet, the root volume's serial from /dev/disk/by-uuid or statfs, and CPUID leaf 1
 * or /etc/machine-id. The functions keep no state between calls, and a file that cannot be read
 * comes back from readLine as empty text, so it falls through to the next source or to zero.
 */
#include "adapters/machineid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>
#include <sys/statfs.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace MachineId {

namespace {

QByteArray readLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line is read, bounded in length and trimmed of the newline that sysfs files
    // end with.
    return file.readLine(256).trimmed();
}

// "02:fc:00:00:00:01" as six bytes; empty for any other form.
QByteArray parseHardwareAddress(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 6)
        return {};
    QByteArray bytes;
    for (const QByteArray& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // Each part must be exactly two hexadecimal digits: "02:fc:00:00:00:01" gives 02 fc 00 00
        // 00 01, while "2:fc:00:00:00:01" gives empty.
        if (!ok || part.size() != 2)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

struct Adapter {
    int index = 0;
    bool hasDevice = false;
    QByteArray address;
};

} // namespace

QList<QByteArray> adapterAddresses(const QString& sysClassNet) {
    QList<Adapter> adapters;
    const QDir folder(sysClassNet);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString base = folder.filePath(name) + QLatin1Char('/');
        const QByteArray address = parseHardwareAddress(readLine(base + QStringLiteral("address")));
        // An all-zero address counts six zero bytes out of six and is skipped, as is an unreadable
        // or malformed one.
        if (address.isEmpty() || address.count('\0') == address.size())
            continue; // the loopback and tunnels have no address of their own
        Adapter adapter;
        // A missing ifindex reads as 0, which sorts that adapter first; stable_sort keeps listing
        // order among equal indexes.
        adapter.index = readLine(base + QStringLiteral("ifindex")).toInt();
        adapter.hasDevice = QFileInfo::exists(base + QStringLiteral("device"));
        adapter.address = address;
        adapters.append(adapter);
    }
    // Virtual adapters (bridges, container links) change with every start: physical ones are preferred.
    if (std::any_of(adapters.cbegin(), adapters.cend(), [](const Adapter& a) { return a.hasDevice; }))
        adapters.removeIf([](const Adapter& a) { return !a.hasDevice; });
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
    QList<QByteArray> addresses;
    for (const Adapter& adapter : adapters)
        addresses.append(adapter.address);
    return addresses;
}

std::optional<quint32> serialFromUuid(const QString& uuid) {
    QString digits = uuid;
    digits.remove(QLatin1Char('-'));
    // "ABCD-1234" becomes "ABCD1234" and gives 0xABCD1234; a full UUID gives its first eight
    // digits only; fewer than eight digits, or a non-hexadecimal one, give nothing.
    if (digits.size() < 8)
        return std::nullopt;
    bool ok = false;
    const quint32 serial = digits.left(8).toUInt(&ok, 16);
    return ok ? std::optional<quint32>(serial) : std::nullopt;
}

std::optional<quint32> systemVolumeSerial() {
    struct stat root {};
    if (::stat("/", &root) == 0) {
        const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
        for (const QString& uuid : byUuid.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            struct stat device {};
            // stat follows the by-uuid link to the block device; its st_rdev equal to the st_dev
            // of "/" means this UUID names the root volume.
            if (::stat(QFile::encodeName(byUuid.filePath(uuid)).constData(), &device) == 0 &&
                S_ISBLK(device.st_mode) && device.st_rdev == root.st_dev)
                return serialFromUuid(uuid);
        }
    }
    struct statfs fs {};
    if (::statfs("/", &fs) != 0)
        return std::nullopt;
    // When no entry matches, the first non-zero word of the file system id is used.
    const auto first = static_cast<quint32>(fs.f_fsid.__val[0]);
    const auto second = static_cast<quint32>(fs.f_fsid.__val[1]);
    if (first == 0 && second == 0)
        return std::nullopt;
    return first != 0 ? first : second;
}

CpuIdRegisters cpuIdLeaf1() {
    CpuIdRegisters r;
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A zero return means leaf 1 is unsupported; the registers then stay 0.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        r.eax = eax;
        r.ebx = ebx;
        r.ecx = ecx;
        r.edx = edx;
    }
#else
    const QByteArray id = readLine(QStringLiteral("/etc/machine-id"));
    // A shorter id leaves all four words 0, and a group of eight digits that is not hexadecimal
    // reads as 0.
    if (id.size() >= 32) {
        quint32* words[] = {&r.eax, &r.ebx, &r.ecx, &r.edx};
        for (int i = 0; i < 4; ++i)
            *words[i] = id.mid(i * 8, 8).toUInt(nullptr, 16);
    }
#endif
    return r;
}

} // namespace MachineId
