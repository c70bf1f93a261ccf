#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace SQLite {
class Statement;
}

// A value bound to a statement parameter. Text stays text, unchanged; a number column gets a
// number: SqlValue::number("12") binds 12, and an empty or non-numeric text makes the statement fail,
// as a bare literal in the statement would.
class SqlValue {
public:
    SqlValue(const QString& text) : m_kind(Text), m_text(text) {}
    SqlValue(const char* text) : m_kind(Text), m_text(QString::fromUtf8(text)) {}
    SqlValue(int value) : m_kind(Integer), m_integer(value) {}
    SqlValue(qint64 value) : m_kind(Integer), m_integer(value) {}
    static SqlValue number(const QString& text);
    static SqlValue null();

    // Binds at 1-based index; throws SQLite::Exception (or AppError for a bad number).
    void bind(SQLite::Statement& statement, int index) const;
    // How the value shows in the log.
    QString describe() const;

private:
    enum Kind { Text, Integer, NumberText, Null };
    SqlValue() = default;
    Kind m_kind = Null;
    QString m_text;
    qint64 m_integer = 0;
};

using SqlParams = std::vector<SqlValue>;

QString describeStatement(const QString& sql, const SqlParams& params);
