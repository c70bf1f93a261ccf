#pragma once

#include <QList>
#include <QString>
#include <functional>

// One step of an operation: a statement of the data module (store/statementseam.h) or a file step
// (adapters/filesteps.h).
struct OperationStep {
    QString kind; // "statement", or the file step's kind ("rename", "copy", ...)
    QString text; // the statement, or the path the file step acts on (relative to the program folder)

    bool isStatement() const { return kind == QLatin1String("statement"); }
    // The same step of another run: the same statement, or a file step of the same kind (its path may
    // name a folder named by the time of the run).
    bool sameAs(const OperationStep& other) const {
        return kind == other.kind && (!isStatement() || text == other.text);
    }
    // "statement: <text>" or "<kind>: <path>".
    QString describe() const;
};

// While it lives, counts the statements and the file steps of whatever runs, in one sequence, and
// fails the failed-th of them (1-based; 0 fails none): it refuses it, or, when atFailed is given,
// calls that instead (which may end the process there). One at a time.
class StepFailer {
public:
    using AtStep = std::function<void(const OperationStep&)>;

    explicit StepFailer(int failed = 0, AtStep atFailed = {});
    ~StepFailer();
    StepFailer(const StepFailer&) = delete;
    StepFailer& operator=(const StepFailer&) = delete;

    // The steps offered so far, in their order (the failed one included).
    int count() const { return m_steps.size(); }
    const QList<OperationStep>& steps() const { return m_steps; }
    // Whether the step to fail came.
    bool reached() const { return m_failed > 0 && count() >= m_failed; }

private:
    bool offer(OperationStep step);

    int m_failed = 0;
    AtStep m_atFailed;
    QList<OperationStep> m_steps;
};
