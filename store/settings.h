#pragma once

#include <QString>

class IniFile;

// Texts of the windows and the caption width of the template forms.
struct FileSetInfo {
    qint32 width = 0;
    QString CopyRight;
    QString MainName;
    QString CenterName;
};

// Service identification and encryption parameters sent to the local signing agent.
struct KingSoftSet {
    QString serverName;
    QString funcName;
    QString version;
    QString CAType;
    QString providerName;
};

extern FileSetInfo rFileSetInfo;
extern KingSoftSet rKingSoftSet;

// The settings file: the executable's path with its extension replaced by ".ini".
QString settingsFilePath();
QString settingsFileNameFor(const QString& executablePath);

// Loads both records once at start-up from the settings file.
void InitFileSetInfo();
// Loads them from the given file (used by InitFileSetInfo and by tests).
void loadFileSetInfo(const QString& path);
// Loads them from settings already read (an existing file).
void loadFileSetInfo(const IniFile& ini);
