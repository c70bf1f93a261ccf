#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// A JSON document as the signing protocols read and write it. Members keep their order. Every value
// reads as text by a dotted path ("data.token"): a JSON null reads "null", an absent member reads
// empty, a string reads its characters, any other value its compact JSON text.
class JsonText {
public:
    JsonText(); // an empty object
    JsonText(const JsonText& other);
    JsonText& operator=(const JsonText& other);
    ~JsonText();

    // Parses bytes, detecting their encoding (UTF-8 with or without BOM, UTF-16 with BOM, else GB18030).
    // Empty or blank input gives an empty object. Throws AppError with the parser's text on bad input,
    // and on nesting deeper than 32 levels.
    static JsonText parse(const QByteArray& bytes);
    // Parses a whole file; throws AppError when it cannot be read or is no JSON.
    static JsonText parseFile(const QString& path);

    bool isEmpty() const;
    bool contains(const QString& path) const;
    QString text(const QString& path) const;

    // Indented text: two blanks per level, characters outside ASCII written as they are.
    QString toIndentedText() const;
    // The same, cut after maxBytes bytes of UTF-8 and then ending in "…" (for the log).
    QString toIndentedText(qsizetype maxBytes) const;

    // Appends a member at the end of the object at objectPath (created when missing), even when a
    // member of that name exists already. Its type follows its text: a number (decimal, or
    // hexadecimal after "$", "&" or "0x"), true, false or null in any letter case, an object or an
    // array; anything else is written as a string. A number whose value a 64-bit integer or a double
    // would not carry exactly (too many digits, out of range) is written as a string, never rounded.
    void appendDetected(const QString& objectPath, const QString& name, const QString& valueText);

    // A copy in which the member at path, when it holds a value, is replaced by "***".
    JsonText redacted(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
