/*
 * A value for a SQLite statement parameter, kept as text, integer, null, or a number given as
 * text, with a printable form for logs. bind converts by kind at binding time, so a bad number
 * text fails only then, with AppError. describe and describeStatement render the values beside a
 * logged statement.
 */
#include "store/sqlvalue.h"

#include "adapters/apperror.h"

#include <SQLiteCpp/Statement.h>
#include <cmath>

SqlValue SqlValue::number(const QString& text) {
    SqlValue v;
    v.m_kind = NumberText;
    v.m_text = text;
    return v;
}

SqlValue SqlValue::null() {
    return SqlValue();
}

void SqlValue::bind(SQLite::Statement& statement, int index) const {
    switch (m_kind) {
    case Text: {
        const QByteArray utf8 = m_text.toUtf8();
        // The explicit byte length keeps an embedded zero character from cutting the text short.
        statement.bind(index, std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
        return;
    }
    case Integer:
        statement.bind(index, static_cast<int64_t>(m_integer));
        return;
    case Null:
        statement.bind(index);
        return;
    case NumberText: {
        const QString t = m_text.trimmed();
        bool ok = false;
        // Integers are tried first, so "12" binds as the integer 12, "12.5" falls through to a
        // double, and "" or "abc" throw.
        const qint64 i = t.toLongLong(&ok);
        if (ok) {
            statement.bind(index, static_cast<int64_t>(i));
            return;
        }
        // toDouble also takes "inf" and "nan", which are no numbers to SQL.
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d)) {
            statement.bind(index, d);
            return;
        }
        throw AppError(QStringLiteral("'") + m_text + QStringLiteral("' 不是有效的数字"));
    }
    }
}

QString SqlValue::describe() const {
    switch (m_kind) {
    case Text:
        // Single quotes are doubled as in an SQL literal, so it's prints as 'it''s'.
        return QStringLiteral("'") + QString(m_text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QStringLiteral("'");
    case Integer:
        return QString::number(m_integer);
    case NumberText:
        return m_text;
    case Null:
        return QStringLiteral("null");
    }
    return {};
}

QString describeStatement(const QString& sql, const SqlParams& params) {
    if (params.empty())
        return sql;
    QStringList values;
    for (const auto& p : params)
        values.append(p.describe());
    // For "select ?" bound to 5 this gives "select ? -- values: 5".
    return sql + QStringLiteral(" -- values: ") + values.join(QStringLiteral(", "));
}
