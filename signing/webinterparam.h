#pragma once

#include <QString>

// Parameters of the remote signing platform, read once at start-up from section Service of the
// settings file. AppToken is set by the token request and held while the program runs.
struct RWebInterParam {
    QString WebSite;
    QString AuthID;
    QString AuthSecret;
    QString AppToken;
    // PEM file of further trusted certificate authorities (key CAFile), relative to the program
    // folder or absolute; used for the platform and the local signing agent. Empty for none.
    QString CAFile;
};

extern RWebInterParam rWebInterParam;

void InitWebInterParam();
// Loads the parameters from the given settings file (used by InitWebInterParam and by tests).
void loadWebInterParam(const QString& path);

// The platform's base address: WebSite trimmed, with a final "/" added when it has none.
QString platformBaseAddress(const QString& webSite);

// Full path of the extra CA file named by the settings; empty when none is named.
QString extraCaFilePath();
