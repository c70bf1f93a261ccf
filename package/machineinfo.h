#pragma once

#include <QByteArray>
#include <QString>

// Identifiers of the machine on which a bid is generated, and the keyed scrambler that the buyer's
// tool reads them with.

// Address of the last network adapter that has one, "00-1A-2B-3C-4D-5E"; empty when none has.
QString GetMacAddress();
// Serial of the system volume as exactly eight upper-case hexadecimal digits; empty when unknown.
QString GetDiskSerial();
// eax xor (ebx and 0xFFF) xor ecx xor edx of the processor's identification (CPUID leaf 1).
qint32 GetCPUIDValue();
// GetCPUIDValue in signed decimal.
QString GetCPUIDStr();
// GetDiskSerial followed directly by GetCPUIDStr.
QString GetIDE();

// S scrambled under key: a random start byte, then one byte per UTF-16 unit of S, each as upper-case
// hexadecimal of at least two digits. Empty when S is empty; an empty key means the default key of
// the settings (scramblerDefaultKey).
QString EncryptStr(const QString& S, const QString& key);
// The same with a given start byte (0 to 255).
QString EncryptStr(const QString& S, const QString& key, int startByte);

// The forms of the identifiers.
QString formatMacAddress(const QByteArray& sixBytes);
QString formatVolumeSerial(quint32 serial);
qint32 cpuIdValue(quint32 eax, quint32 ebx, quint32 ecx, quint32 edx);

// Computes the four identifiers, scrambled with machineInfoKey(), and stores them in the open
// project's row of tPrjBaseInfo. False when the update failed (logged by the data module).
[[nodiscard]] bool storeMachineInfo();
