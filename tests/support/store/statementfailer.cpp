/*
 * Hooks the statement seam to record each statement's text and answer whether to refuse it;
 * destruction removes the hook.
 */
#include "tests/support/store/statementfailer.h"

#include "store/statementseam.h"

StatementFailer::StatementFailer(int refused) : m_refused(refused) {
    install();
}

StatementFailer::StatementFailer(const QString& refusedText) : m_refusedText(refusedText) {
    install();
}

void StatementFailer::install() {
    StatementSeam::setHook([this](std::string_view sql) {
        const QString text = QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()));
        m_statements.append(text);
        // The first match sets m_refused to its own count, so it is refused now and later
        // identical statements are not.
        if (m_refused == 0 && !m_refusedText.isEmpty() && text == m_refusedText)
            m_refused = count();
        return count() == m_refused;
    });
}

StatementFailer::~StatementFailer() {
    StatementSeam::setHook({});
}
