#pragma once

#include <QString>

// Parameters of the remote signing platform, read once at start-up.
struct RWebInterParam {
    QString WebSite;
    QString AuthID;
    QString AuthSecret;
    QString AppToken;
};

extern RWebInterParam rWebInterParam;

void InitWebInterParam();
