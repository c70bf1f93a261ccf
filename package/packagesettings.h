#pragma once

#include <QByteArray>
#include <QString>

class IniFile;

// Secrets shared with the buyer's tool, from section Package of the settings file, read once on first
// use; a missing or empty key leaves the value agreed with the buyer's tool. None of them is logged.

// The password of the bid package (key Password).
QByteArray bidPackagePassword();
// The key the machine identifiers are scrambled with for the package (key MachineKey).
QString machineInfoKey();
// The key EncryptStr uses when it is given none (key ScramblerKey).
QString scramblerDefaultKey();

// Reads the section from the given settings file (used on first use and by tests).
void loadPackageSettings(const QString& path);
// Reads it from settings already read (a file that could not be read gives the agreed values).
void loadPackageSettings(const IniFile& ini);
