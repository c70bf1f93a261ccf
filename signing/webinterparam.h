#pragma once

#include <QString>

class IniFile;

constexpr int kDefaultConnectTimeoutSeconds = 10;
constexpr int kDefaultRequestTimeoutSeconds = 30;
constexpr int kDefaultAgentTimeoutSeconds = 3600;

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
    // Time-outs of the signing requests (keys ConnectTimeout, RequestTimeout and AgentTimeout, in
    // seconds): connecting to the platform or the agent, a whole platform request (its replies are
    // small), and the agent's silence while it encrypts (it may work long on a large bid).
    int ConnectTimeoutMs = kDefaultConnectTimeoutSeconds * 1000;
    int RequestTimeoutMs = kDefaultRequestTimeoutSeconds * 1000;
    int AgentTimeoutMs = kDefaultAgentTimeoutSeconds * 1000;
};

extern RWebInterParam rWebInterParam;

void InitWebInterParam();
// Loads the parameters from the given settings file (used by InitWebInterParam and by tests).
void loadWebInterParam(const QString& path);
// Loads them from settings already read (a file that could not be read leaves every field empty).
void loadWebInterParam(const IniFile& ini);

// The platform's base address: WebSite trimmed, with a final "/" added when it has none.
QString platformBaseAddress(const QString& webSite);

// Full path of the extra CA file named by the settings; empty when none is named.
QString extraCaFilePath();
