/*
 * Reads INI settings from bytes into a two-level hash keyed by lower-cased section and key names.
 * The path constructor and fromBytes both go through parse. parse decodes the text, skips blank
 * and ';' lines, tracks the current section and keeps the first value seen for each key. Lookups
 * lower-case their arguments the same way. readInteger builds on readString and parseInteger.
 */
#include "adapters/inifile.h"

#include "adapters/textcodec.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// Quotes of one kind at both ends of a value are dropped, as the Windows reader does.
QString unquoted(const QString& value) {
    // Example: 'abc' gives abc, but "abc' stays as it is because the end quotes differ; a lone
    // quote is kept because the size must be at least 2.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}
} // namespace

IniFile::IniFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened leaves loaded() false and every lookup returning its fallback.
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray& bytes) {
    // Set even for empty bytes, so loaded() tells a file that was read apart from one that could
    // not be opened.
    m_loaded = true;
    const QString text = decodeText(bytes);
    // Keys before any section header are stored under an empty section name.
    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the CR of a CRLF line ending.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines that start with '=', which have no key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        auto& keys = m_sections[section];
        if (!keys.contains(key)) // the first occurrence wins, as the Windows reader does
            keys.insert(key, unquoted(line.mid(eq + 1).trimmed()));
    }
}

QString IniFile::decodeText(const QByteArray& bytes) {
    // Notepad's "Unicode" is UTF-16 with a byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The two-byte mark picks the byte order and is dropped before decoding.
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    return decodeUtf8OrGb18030(bytes);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const auto it = m_sections.constFind(section.toLower());
    return it != m_sections.constEnd() && it->contains(key.toLower());
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
    const auto it = m_sections.constFind(section.toLower());
    if (it == m_sections.constEnd())
        return fallback;
    const auto kt = it->constFind(key.toLower());
    return kt == it->constEnd() ? fallback : *kt;
}

qint32 IniFile::readInteger(const QString& section, const QString& key, qint32 fallback) const {
    qint32 value = 0;
    return parseInteger(readString(section, key, QString()), &value) ? value : fallback;
}

bool IniFile::parseInteger(const QString& input, qint32* value) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    } else if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text.remove(0, 1);
    }
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const bool ok =
            base == 10 ? c.isDigit() : (c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c));
        if (!ok)
            return false;
    }
    bool ok = false;
    const qint64 magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return false;
    qint64 result = negative ? -magnitude : magnitude;
    // Example: "$FF000005" reads as 4278190085, which lies above INT32_MAX, so its 32 bits are
    // taken as signed, giving -16777211; a value written with '-' is never wrapped.
    if (base == 16 && result > 0x7FFFFFFFLL && result <= 0xFFFFFFFFLL)
        result = static_cast<qint32>(static_cast<quint32>(result)); // $FF0000nn system colours
    // Example: decimal 3000000000 fails here, so readInteger returns its fallback.
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    *value = static_cast<qint32>(result);
    return true;
}
