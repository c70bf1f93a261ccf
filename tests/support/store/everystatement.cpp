#include "tests/support/store/everystatement.h"

#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"
#include "tests/support/store/storesnapshot.h"

#include <QDir>

namespace {

struct State {
    StoreSnapshot program;
    StoreSnapshot outside;
    bool operator==(const State& o) const { return program == o.program && outside == o.outside; }
    static QString difference(const State& a, const State& b) {
        return StoreSnapshot::difference(a.program, b.program) + QLatin1Char('\n') +
               StoreSnapshot::difference(a.outside, b.outside);
    }
};

State stateOf(const OperationRun& run) {
    return {StoreSnapshot::take(run.program.path()), StoreSnapshot::take(run.outside, {})};
}

struct Outcome {
    bool succeeded = false;
    int statements = 0;
    bool refused = false;
    QStringList texts;
    State before;
    State after;
};

Outcome runOnce(const RefusableOperation& operation, int refused) {
    ProgramFixture program;
    QTemporaryDir outside;
    OperationRun run{program, outside.path()};
    operation.prepare(run);
    Outcome outcome;
    outcome.before = stateOf(run);
    scriptedDialogs().clear();
    {
        StatementFailer failer(refused);
        try {
            outcome.succeeded = operation.run(run);
        } catch (const std::exception&) {
            outcome.succeeded = false; // what a window's handler shows as the failure
        }
        outcome.statements = failer.count();
        outcome.refused = failer.refused();
        outcome.texts = failer.statements();
    }
    outcome.after = stateOf(run);
    return outcome;
}

} // namespace

int refuseEachStatement(const RefusableOperation& operation) {
    const Outcome unfailed = runOnce(operation, 0);
    if (!unfailed.succeeded) {
        QTest::qFail("the operation fails without a refused statement", __FILE__, __LINE__);
        return -1;
    }
    for (int k = 1; k <= unfailed.statements; ++k) {
        const Outcome outcome = runOnce(operation, k);
        const QString statement = k <= outcome.texts.size() ? outcome.texts[k - 1] : QString();
        if (!outcome.refused) {
            const QString text = QStringLiteral("statement %1 of %2 never came (%3 this time)")
                                     .arg(k)
                                     .arg(unfailed.statements)
                                     .arg(outcome.statements);
            QTest::qFail(qPrintable(text), __FILE__, __LINE__);
            return -1;
        }
        const State& expected = outcome.succeeded ? unfailed.after : outcome.before;
        if (!(outcome.after == expected)) {
            const QString text =
                QStringLiteral("statement %1 of %2 refused (%3): the operation reported %4 but left "
                               "rows or files not as %5:\n%6")
                    .arg(k)
                    .arg(unfailed.statements)
                    .arg(statement, outcome.succeeded ? QStringLiteral("success") : QStringLiteral("failure"),
                         outcome.succeeded ? QStringLiteral("after the unfailed run")
                                           : QStringLiteral("before"),
                         State::difference(expected, outcome.after));
            QTest::qFail(qPrintable(text), __FILE__, __LINE__);
            return -1;
        }
    }
    return unfailed.statements;
}
