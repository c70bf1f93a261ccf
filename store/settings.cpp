/*
 * Fills the two global settings records from the INI file beside the executable. InitFileSetInfo
 * derives the path and hands it to loadFileSetInfo, which resets both records and reads each key
 * with its default. When the file is missing, the records keep the struct defaults, so every
 * KingSoft field is empty, and only the width is set to 400.
 */
#include "store/settings.h"

#include "adapters/inifile.h"
#include "adapters/programfolder.h"

#include <QFileInfo>

FileSetInfo rFileSetInfo;
KingSoftSet rKingSoftSet;

QString settingsFileNameFor(const QString& executablePath) {
    const QString path = executablePath.trimmed();
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                    path.lastIndexOf(QLatin1Char(':'))});
    // A dot marks an extension only after the last slash, backslash or drive colon:
    // "C:/app/tool.exe" gives "C:/app/tool.ini", while "C:/app.d/tool" gives "C:/app.d/tool.ini".
    if (dot > sep)
        return path.left(dot) + QStringLiteral(".ini");
    return path + QStringLiteral(".ini");
}

QString settingsFilePath() {
    return settingsFileNameFor(ProgramFolder::path() + QLatin1Char('/') + ProgramFolder::executableName());
}

void InitFileSetInfo() {
    loadFileSetInfo(settingsFilePath());
}

void loadFileSetInfo(const QString& path) {
    if (QFileInfo::exists(path)) {
        loadFileSetInfo(IniFile(path));
        return;
    }
    // Without a file the KingSoft fields stay empty, unlike the defaults that the INI read
    // supplies for them.
    rFileSetInfo = FileSetInfo{};
    rKingSoftSet = KingSoftSet{};
    rFileSetInfo.width = 400;
}

void loadFileSetInfo(const IniFile& ini) {
    // Both records are reset first, so values read from an earlier file do not survive a key that
    // is missing now.
    rFileSetInfo = FileSetInfo{};
    rKingSoftSet = KingSoftSet{};
    rFileSetInfo.width = ini.readInteger(QStringLiteral("LableSet"), QStringLiteral("width"), 400);
    const QString ks = QStringLiteral("KingSoftSet");
    rKingSoftSet.serverName = ini.readString(ks, QStringLiteral("serverName"),
                                             QStringLiteral("0DADE507-64D6-4306-956A-2ED144FF0ED1"));
    rKingSoftSet.funcName = ini.readString(ks, QStringLiteral("funcName"), QStringLiteral("EncryptFileEx"));
    rKingSoftSet.version = ini.readString(ks, QStringLiteral("version"), QStringLiteral("6"));
    rKingSoftSet.CAType = ini.readString(ks, QStringLiteral("CAType"), QStringLiteral("1"));
    rKingSoftSet.providerName = ini.readString(ks, QStringLiteral("providerName"), QStringLiteral("e签盾"));
    const QString mf = QStringLiteral("MainFormSet");
    rFileSetInfo.CopyRight = ini.readString(mf, QStringLiteral("CopyRight"), QString());
    rFileSetInfo.MainName =
        ini.readString(mf, QStringLiteral("MainName"), QStringLiteral("投标文件制作工具"));
    rFileSetInfo.CenterName = ini.readString(mf, QStringLiteral("CenterName"), QString());
}
