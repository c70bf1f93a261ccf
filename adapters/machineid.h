#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Identifiers of the machine, read from Linux in place of NetBIOS adapter status, the volume
// information of "C:\" and the processor's identification registers.
namespace MachineId {

// Six-byte hardware addresses of the network adapters, in the kernel's order (ifindex). Adapters
// with a device behind them come first in preference: when any exists, only those are listed;
// otherwise every adapter with a non-zero address but the loopback. `sysClassNet` is the folder
// /sys/class/net (tests pass one of their own).
QList<QByteArray> adapterAddresses(const QString& sysClassNet = QStringLiteral("/sys/class/net"));

// The 32-bit serial of the system volume (the root file system): the first eight hexadecimal
// digits of its UUID as listed under /dev/disk/by-uuid (a FAT volume's "ABCD-1234" is its serial
// ABCD1234), else the file system id that statfs reports for "/". Empty when neither is known.
std::optional<quint32> systemVolumeSerial();

// The serial a volume UUID stands for: its first eight hexadecimal digits, dashes skipped.
std::optional<quint32> serialFromUuid(const QString& uuid);

// The processor's identification registers of CPUID leaf 1. On processors without CPUID (other
// architectures than x86) the four words come from /etc/machine-id (32 hexadecimal digits, read as
// eax, ebx, ecx, edx in turn), and are 0 when it cannot be read.
struct CpuIdRegisters {
    quint32 eax = 0;
    quint32 ebx = 0;
    quint32 ecx = 0;
    quint32 edx = 0;
};
CpuIdRegisters cpuIdLeaf1();

} // namespace MachineId
