#pragma once

#include <QString>

// Writes one line of the signing protocols to the daily log, when the data module exists.
void signingLog(const QString& text);

// The address as it may be logged: the value of its "secret" query parameter replaced by "***".
QString redactedAddress(const QString& address);
