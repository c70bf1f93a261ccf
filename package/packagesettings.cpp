#include "package/packagesettings.h"

#include "platform/inifile.h"
#include "store/settings.h"

#include <QFileInfo>

namespace {

// The password the buyer's tool opens packages with, unless the settings name another.
const QString kDefaultPackagePassword = QStringLiteral("!~#=-qwxyzhkpmsn;?:ccdjo");

struct PackageSettings {
    bool loaded = false;
    QByteArray password;
};

PackageSettings& settings() {
    static PackageSettings s;
    return s;
}

} // namespace

void loadPackageSettings(const QString& path) {
    PackageSettings& s = settings();
    s.loaded = true;
    QString password = kDefaultPackagePassword;
    if (QFileInfo::exists(path)) {
        const IniFile ini(path);
        password = ini.readString(QStringLiteral("Package"), QStringLiteral("Password"), password);
    }
    // An empty value would write the package without protection: the agreed password stays then.
    s.password = (password.isEmpty() ? kDefaultPackagePassword : password).toUtf8();
}

QByteArray bidPackagePassword() {
    if (!settings().loaded)
        loadPackageSettings(settingsFilePath());
    return settings().password;
}
