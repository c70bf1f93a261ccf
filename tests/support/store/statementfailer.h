#pragma once

#include <QStringList>

// While it lives, counts every statement the data module runs (see store/statementseam.h) and
// refuses the refused-th of them (1-based; 0 refuses none). One at a time.
class StatementFailer {
public:
    explicit StatementFailer(int refused = 0);
    // Refuses the first statement whose text is refusedText instead.
    explicit StatementFailer(const QString& refusedText);
    ~StatementFailer();
    StatementFailer(const StatementFailer&) = delete;
    StatementFailer& operator=(const StatementFailer&) = delete;

    // The statements offered so far, in their order (the refused one included).
    int count() const { return m_statements.size(); }
    const QStringList& statements() const { return m_statements; }
    // Whether the statement to refuse came (and was refused).
    bool refused() const { return m_refused > 0 && count() >= m_refused; }

private:
    void install();
    int m_refused = 0;
    QString m_refusedText;
    QStringList m_statements;
};
