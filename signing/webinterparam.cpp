/*
 * Reads the platform settings from section Service into the global rWebInterParam, and derives the
 * base address and the CA file path from them. Requests read these fields, so loading comes first.
 */
#include "signing/webinterparam.h"

#include "adapters/inifile.h"
#include "adapters/programfolder.h"
#include "store/settings.h"

#include <QDir>

RWebInterParam rWebInterParam;

namespace {

// The longest time-out a setting may give: a day.
constexpr int kMaxTimeoutSeconds = 24 * 3600;

// A time-out in whole seconds; a value that is no number from 1 to a day keeps the default.
int timeoutMs(const IniFile& ini, const QString& key, int defaultSeconds) {
    bool ok = false;
    const int seconds = ini.readString(QStringLiteral("Service"), key, QString()).trimmed().toInt(&ok);
    // "15" gives 15000; "0", "90000" or "abc" give the default times 1000. A whole day, 86,400,000
    // ms, still fits an int.
    return (ok && seconds >= 1 && seconds <= kMaxTimeoutSeconds ? seconds : defaultSeconds) * 1000;
}

} // namespace

void InitWebInterParam() {
    loadWebInterParam(settingsFilePath());
}

void loadWebInterParam(const QString& path) {
    loadWebInterParam(IniFile(path));
}

void loadWebInterParam(const IniFile& ini) {
    // The reset comes first, so a reload drops any held AppToken and an unreadable file leaves the
    // defaults.
    rWebInterParam = RWebInterParam{};
    if (!ini.loaded())
        return;
    const QString section = QStringLiteral("Service");
    rWebInterParam.WebSite = ini.readString(section, QStringLiteral("Site"), QString()).trimmed();
    rWebInterParam.AuthID = ini.readString(section, QStringLiteral("AppID"), QString()).trimmed();
    rWebInterParam.AuthSecret = ini.readString(section, QStringLiteral("AppSecret"), QString()).trimmed();
    rWebInterParam.CAFile = ini.readString(section, QStringLiteral("CAFile"), QString()).trimmed();
    rWebInterParam.ConnectTimeoutMs =
        timeoutMs(ini, QStringLiteral("ConnectTimeout"), kDefaultConnectTimeoutSeconds);
    rWebInterParam.RequestTimeoutMs =
        timeoutMs(ini, QStringLiteral("RequestTimeout"), kDefaultRequestTimeoutSeconds);
    rWebInterParam.AgentTimeoutMs =
        timeoutMs(ini, QStringLiteral("AgentTimeout"), kDefaultAgentTimeoutSeconds);
}

QString platformBaseAddress(const QString& webSite) {
    const QString base = webSite.trimmed();
    return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

QString extraCaFilePath() {
    const QString name = rWebInterParam.CAFile;
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name))
        return name;
    // A relative name is resolved by ProgramFolder::file.
    return ProgramFolder::file(name);
}
