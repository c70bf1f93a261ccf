#pragma once

#include <QHash>
#include <QString>

// Read-only INI file: sections in square brackets, key=value lines, section and key names matched
// without regard to case. The file may be UTF-8 (with or without BOM), UTF-16 with BOM, or GB18030 as
// written on Chinese Windows. Values are taken whole (no splitting at commas), with surrounding blanks
// trimmed and then a pair of enclosing double or single quotes dropped.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);
    // The settings in the bytes of a file (read as the file would be).
    static IniFile fromBytes(const QByteArray& bytes);

    bool loaded() const { return m_loaded; }
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$"; otherwise the fallback.
    qint32 readInteger(const QString& section, const QString& key, qint32 fallback) const;

    static bool parseInteger(const QString& text, qint32* value);
    static QString decodeText(const QByteArray& bytes);

private:
    void parse(const QByteArray& bytes);

    bool m_loaded = false;
    QHash<QString, QHash<QString, QString>> m_sections;
};
