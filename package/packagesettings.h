#pragma once

#include <QByteArray>
#include <QString>

// The password of the bid package, which the buyer's tool opens it with. It comes from the key
// Password of section Package in the settings file, read once when a package is first written;
// without it the password agreed with the buyer's tool applies. It is never logged.
QByteArray bidPackagePassword();

// Reads the section from the given settings file (used on first use and by tests).
void loadPackageSettings(const QString& path);
