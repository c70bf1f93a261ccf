#pragma once

#include "adapters/apperror.h"

#include <QString>

// A query that could not be read: which database file, why in words, and the database library's own
// text. Its message names the file and the cause, with the library's text after it.
class DataReadError : public AppError {
public:
    enum class Cause {
        MissingTableOrColumn,
        Damaged,
        OverLimit, // more rows or longer texts than any real package holds
        OutOfMemory,
        Other,
    };

    DataReadError(const QString& file, Cause cause, const QString& libraryText);

    // Classifies an error of the database library by its result code and text.
    static Cause causeOf(int resultCode, const QString& libraryText);

    Cause cause() const { return m_cause; }
    QString file() const { return m_file; }
    QString libraryText() const { return m_libraryText; }
    // The same failure told of another file, such as the package the database came in.
    QString messageFor(const QString& file) const;

private:
    QString m_file;
    Cause m_cause;
    QString m_libraryText;
};
