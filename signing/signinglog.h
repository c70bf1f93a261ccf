#pragma once

#include <QString>

// The longest text written to the log for one entry: a peer's reply is cut there.
constexpr qsizetype kSigningLogLimit = 16 * 1024;

// Writes one line of the signing protocols to the daily log, when the data module exists; a text
// longer than kSigningLogLimit is cut and marked.
void signingLog(const QString& text);

// The address as it may be logged: the value of its "secret" query parameter replaced by "***".
QString redactedAddress(const QString& address);
