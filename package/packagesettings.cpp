#include "package/packagesettings.h"

#include "adapters/inifile.h"
#include "store/settings.h"

namespace {

// The values the buyer's tool reads packages with, unless the settings name others.
const QString kDefaultPackagePassword = QStringLiteral("!~#=-qwxyzhkpmsn;?:ccdjo");
const QString kDefaultMachineKey = QStringLiteral("tavolimerk");
const QString kDefaultScramblerKey = QStringLiteral("QorvexMint");

struct PackageSettings {
    bool loaded = false;
    QByteArray password;
    QString machineKey;
    QString scramblerKey;
};

PackageSettings& settings() {
    static PackageSettings s;
    return s;
}

const PackageSettings& loadedSettings() {
    if (!settings().loaded)
        loadPackageSettings(settingsFilePath());
    return settings();
}

} // namespace

void loadPackageSettings(const QString& path) {
    loadPackageSettings(IniFile(path));
}

void loadPackageSettings(const IniFile& ini) {
    PackageSettings& s = settings();
    s.loaded = true;
    QString password;
    QString machineKey;
    QString scramblerKey;
    if (ini.loaded()) {
        const QString section = QStringLiteral("Package");
        password = ini.readString(section, QStringLiteral("Password"), QString());
        machineKey = ini.readString(section, QStringLiteral("MachineKey"), QString());
        scramblerKey = ini.readString(section, QStringLiteral("ScramblerKey"), QString());
    }
    // An empty value would write the package without protection, or scramble with another key than
    // the one asked for: the agreed values stay then.
    s.password = (password.isEmpty() ? kDefaultPackagePassword : password).toUtf8();
    s.machineKey = machineKey.isEmpty() ? kDefaultMachineKey : machineKey;
    s.scramblerKey = scramblerKey.isEmpty() ? kDefaultScramblerKey : scramblerKey;
}

QByteArray bidPackagePassword() {
    return loadedSettings().password;
}

QString machineInfoKey() {
    return loadedSettings().machineKey;
}

QString scramblerDefaultKey() {
    return loadedSettings().scramblerKey;
}
