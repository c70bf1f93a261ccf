/*
 * Collects the machine's identifiers through MachineId, formats them, and stores them together
 * with their scrambled forms in the project's row. Each EncryptStr call without a start byte draws
 * a fresh random one, so the same identifiers scramble differently on every store.
 */
#include "package/machineinfo.h"

#include "adapters/machineid.h"
#include "package/packagesettings.h"
#include "store/datamodule.h"

#include <QRandomGenerator>

QString formatMacAddress(const QByteArray& sixBytes) {
    QStringList parts;
    // Each byte becomes two upper-case hex digits joined by "-", so 0x00 0x1a gives "00-1A".
    for (const char byte : sixBytes)
        parts.append(QStringLiteral("%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char('-'));
}

QString formatVolumeSerial(quint32 serial) {
    // 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

qint32 cpuIdValue(quint32 eax, quint32 ebx, quint32 ecx, quint32 edx) {
    // Only the low 12 bits of ebx enter. A result with its top bit set reads as negative, which
    // GetCPUIDStr prints with a minus sign.
    return static_cast<qint32>(eax ^ (ebx & 0xFFFu) ^ ecx ^ edx);
}

QString GetMacAddress() {
    const QList<QByteArray> addresses = MachineId::adapterAddresses();
    return addresses.isEmpty() ? QString() : formatMacAddress(addresses.constLast());
}

QString GetDiskSerial() {
    const std::optional<quint32> serial = MachineId::systemVolumeSerial();
    return serial ? formatVolumeSerial(*serial) : QString();
}

qint32 GetCPUIDValue() {
    const MachineId::CpuIdRegisters r = MachineId::cpuIdLeaf1();
    return cpuIdValue(r.eax, r.ebx, r.ecx, r.edx);
}

QString GetCPUIDStr() {
    return QString::number(GetCPUIDValue());
}

QString GetIDE() {
    // With no separator, an unknown serial leaves only the decimal CPU value.
    return GetDiskSerial() + GetCPUIDStr();
}

namespace {

QString hexByte(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString EncryptStr(const QString& S, const QString& key, int startByte) {
    if (S.isEmpty())
        return {};
    const QString k = key.isEmpty() ? scramblerDefaultKey() : key;
    int b = startByte;
    // The start byte opens the output, since each later byte depends on the one before.
    QString out = hexByte(b);
    qsizetype position = 0; // runs 1, 2, ..., length, 1, 2, ...
    for (const QChar c : S) {
        b = (b + c.unicode()) % 255;
        position = position < k.size() ? position + 1 : 1;
        // Start byte 16, S "A" (65), key "k" (107): b = 81, then 81 xor 107 = 58, giving "103A".
        b ^= k.at(position - 1).unicode();
        out += hexByte(b);
    }
    return out;
}

QString EncryptStr(const QString& S, const QString& key) {
    // Draws a start byte from 0 to 255.
    return EncryptStr(S, key, static_cast<int>(QRandomGenerator::global()->bounded(256)));
}

bool storeMachineInfo() {
    const QString mac = GetMacAddress();
    const QString key = machineInfoKey();
    const QString jmmac = EncryptStr(mac, key);
    const QString ide = GetIDE();
    const QString jmide = EncryptStr(ide, key);
    return DM->ExcSQL(QStringLiteral("update tPrjBaseInfo set Mac=?,JMMac=?,IDE=?,JMIDE=? where PrjName=?"),
                      {mac, jmmac, ide, jmide, sCurPrjName});
}
