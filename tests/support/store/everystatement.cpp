#include "tests/support/store/everystatement.h"

#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"
#include "tests/support/store/storesnapshot.h"

#include "adapters/filesteps.h"
#include "store/datamodule.h"
#include "store/leftovers.h"
#include "store/statementseam.h"

#include <QDir>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

enum ChildEnd { Killed = 0, RanThrough = 3, Failed = 4 };

// Runs the operation in a child that ends at its k-th step; what the child ended with.
int runChild(const RefusableOperation& operation, OperationRun& run, int k) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int steps = 0;
        const auto step = [&steps, k] {
            if (++steps == k)
                ::_exit(Killed);
        };
        StatementSeam::setHook([step](std::string_view) {
            step();
            return false;
        });
        FileStepSeam::setHook([step](const char*, const QString&) {
            step();
            return false;
        });
        bool succeeded = false;
        try {
            succeeded = operation.run(run);
        } catch (...) {
        }
        ::_exit(succeeded ? RanThrough : Failed);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

int killAtEachStep(const RefusableOperation& operation) {
    const Outcome unfailed = runOnce(operation, 0);
    if (!unfailed.succeeded) {
        QTest::qFail("the operation fails without a kill", __FILE__, __LINE__);
        return -1;
    }
    for (int k = 1;; ++k) {
        ProgramFixture program;
        QTemporaryDir outside;
        OperationRun run{program, outside.path()};
        operation.prepare(run);
        const State before = stateOf(run);
        scriptedDialogs().clear();
        const int end = runChild(operation, run, k);
        // The next start on the same folder: a new data module, then its clean-up.
        delete DM;
        DM = new TDM;
        Leftovers::removeAll();
        // A rollback journal left by the kill has been played back by the new connections when the
        // database was written; one that SQLite never armed (its header still zero) stays, harmless.
        const State after{StoreSnapshot::take(program.path(), {QStringLiteral("Log"),
                                                               QStringLiteral("DB/SSTBBase.db-journal"),
                                                               QStringLiteral("DB/SSTBPack.db-journal")}),
                          StoreSnapshot::take(run.outside, {})};
        if (end != Killed && end != RanThrough) {
            QTest::qFail(qPrintable(QStringLiteral("the child of step %1 ended with %2").arg(k).arg(end)),
                         __FILE__, __LINE__);
            return -1;
        }
        if (!(after == before) && !(after == unfailed.after)) {
            const QString text =
                QStringLiteral("killed at step %1: rows or files neither as before nor as "
                               "after the unfailed run.\nAgainst before:\n%2\nAgainst after:\n%3")
                    .arg(k)
                    .arg(State::difference(before, after), State::difference(unfailed.after, after));
            QTest::qFail(qPrintable(text), __FILE__, __LINE__);
            return -1;
        }
        if (end == RanThrough)
            return k - 1;
    }
}
