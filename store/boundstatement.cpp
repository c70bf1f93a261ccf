/*
 * Prepares one SQL statement once the statement seam admits its text, then binds each value in
 * order.
 */
#include "store/boundstatement.h"

#include "store/statementseam.h"

#include <SQLiteCpp/Database.h>

SQLite::Statement boundStatement(SQLite::Database& db, const QString& sql, const SqlParams& params) {
    const std::string text = sql.toStdString();
    StatementSeam::admit(text);
    SQLite::Statement statement(db, text);
    // SQLite numbers parameters from 1, so params[0] binds ?1.
    for (size_t i = 0; i < params.size(); ++i)
        params[i].bind(statement, static_cast<int>(i + 1));
    return statement;
}
