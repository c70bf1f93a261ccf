#include "signing/webinterparam.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "store/settings.h"

#include <QDir>

RWebInterParam rWebInterParam;

void InitWebInterParam() {
    loadWebInterParam(settingsFilePath());
}

void loadWebInterParam(const QString& path) {
    rWebInterParam = RWebInterParam{};
    const IniFile ini(path);
    if (!ini.loaded())
        return;
    const QString section = QStringLiteral("Service");
    rWebInterParam.WebSite = ini.readString(section, QStringLiteral("Site"), QString()).trimmed();
    rWebInterParam.AuthID = ini.readString(section, QStringLiteral("AppID"), QString()).trimmed();
    rWebInterParam.AuthSecret = ini.readString(section, QStringLiteral("AppSecret"), QString()).trimmed();
    rWebInterParam.CAFile = ini.readString(section, QStringLiteral("CAFile"), QString()).trimmed();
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
    return ProgramFolder::file(name);
}
