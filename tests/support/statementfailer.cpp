/*
 * Hooks every statement: records its text and answers true when count() equals the refused number;
 * destruction clears the hook.
 */
#include "tests/support/statementfailer.h"

#include "store/statementseam.h"

StatementFailer::StatementFailer(int refused) : m_refused(refused) {
    StatementSeam::setHook([this](std::string_view sql) {
        m_statements.append(QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())));
        return count() == m_refused;
    });
}

StatementFailer::~StatementFailer() {
    StatementSeam::setHook({});
}
