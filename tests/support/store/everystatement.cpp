/*
 * runOnce builds fresh program and outside folders, prepares them, snapshots both, runs the
 * operation with step k refused (0 for the unfailed run), snapshots again, then runs the next
 * start's clean-up and snapshots a third time. refuseEachStatement takes the step count and the
 * successful end state from the unfailed run, then refuses each step in turn and compares each
 * run's end states with the state before or after.
 */
#include "tests/support/store/everystatement.h"

#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/startupcleanup.h"
#include "tests/support/store/stepfailer.h"
#include "tests/support/store/storesnapshot.h"

namespace {

// Snapshots of the program folder and of the outside folder; equal only when both match.
struct State {
    StoreSnapshot program;
    StoreSnapshot outside;
    bool operator==(const State& o) const { return program == o.program && outside == o.outside; }
    static QString difference(const State& a, const State& b) {
        // The first lines of each tell; every failed step of the operation is listed.
        constexpr int kLines = 30;
        return StoreSnapshot::difference(a.program, b.program, kLines) + QLatin1Char('\n') +
               StoreSnapshot::difference(a.outside, b.outside, kLines);
    }
    // Without the journal folders of file changes (Project/.velmorant-journal-*).
    State withoutJournals() const {
        // Only entries directly under Project/ whose name starts with the journal prefix are
        // dropped; the outside snapshot is kept whole.
        const auto journal = [](const QString& path) {
            return path.startsWith(QStringLiteral("Project/.velmorant-journal-"));
        };
        return {program.without(journal), outside};
    }
};

State stateOf(const OperationRun& run) {
    // The outside folder is taken with an empty second argument, while the program folder uses
    // take's default.
    return {StoreSnapshot::take(run.program.path()), StoreSnapshot::take(run.outside, {})};
}

// refused tells whether the failer reached its step; nextStart stays default-constructed when the
// clean-up reports that the next start would stop.
struct Outcome {
    bool succeeded = false;
    bool refused = false;
    QList<OperationStep> steps;
    State before;
    State after;     // as the operation left it
    State nextStart; // after the next start's clean-up
};

// Each call has its own temporary folders, removed on return; prepare runs before the failer
// exists, so its statements are neither counted nor refused.
Outcome runOnce(const RefusableOperation& operation, int refused) {
    ProgramFixture program;
    QTemporaryDir outside;
    OperationRun run{program, outside.path()};
    operation.prepare(run);
    Outcome outcome;
    outcome.before = stateOf(run);
    // Answers queued by an earlier run or by prepare are dropped, so the operation sees only what
    // it queues itself.
    scriptedDialogs().clear();
    {
        StepFailer failer(refused);
        try {
            outcome.succeeded = operation.run(run);
        } catch (const std::exception&) {
            outcome.succeeded = false; // what a window's handler shows as the failure
        }
        outcome.refused = failer.reached();
        outcome.steps = failer.steps();
    }
    outcome.after = stateOf(run);
    if (runStartupCleanup())
        outcome.nextStart = stateOf(run);
    return outcome;
}

} // namespace

// When a refused run never reached step k, or met a different step there, the step sequence no
// longer lines up with the unfailed run, so the test ends at once.
int refuseEachStatement(const RefusableOperation& operation) {
    const Outcome unfailed = runOnce(operation, 0);
    if (!unfailed.succeeded) {
        QTest::qFail("the operation fails without a refused step", __FILE__, __LINE__);
        return -1;
    }
    const qsizetype steps = unfailed.steps.size();
    QStringList faults;
    for (int k = 1; k <= steps; ++k) {
        const Outcome outcome = runOnce(operation, k);
        if (!outcome.refused || !outcome.steps[k - 1].sameAs(unfailed.steps[k - 1])) {
            const QString text = QStringLiteral("step %1 of %2 (%3) never came (%4 steps this time)")
                                     .arg(k)
                                     .arg(steps)
                                     .arg(unfailed.steps[k - 1].describe())
                                     .arg(outcome.steps.size());
            QTest::qFail(qPrintable(text), __FILE__, __LINE__);
            return -1;
        }
        // A removal refused after the commit (the journal folder's, which holds what was set aside)
        // leaves that hidden folder alone, which the next start's recovery removes: the operation is
        // judged as it left the rows and files, journal folders aside, and as the next start finds
        // them, journal folders included.
        const State& expected = outcome.succeeded ? unfailed.after : outcome.before;
        // The refreshed paths that hold what they held before or part of the unfailed outcome are
        // passed with the expected snapshot to withPartsOf, so the remaining paths decide
        // equality.
        const auto settled = [&](const State& state) {
            const QStringList held = state.program.asBeforeOrPartOfAfter(
                outcome.before.program, unfailed.after.program, operation.refreshed);
            return State{state.program.withPartsOf(expected.program, held), state.outside};
        };
        // Example: step 3 refused with failure reported must match the state before, first with
        // journal folders dropped, then after the clean-up with them kept.
        const bool asLeft = settled(outcome.after.withoutJournals()) == expected;
        const bool atNextStart = settled(outcome.nextStart) == expected;
        // Mismatches are collected so one failure lists every bad step; when the state as left
        // matched, the difference shown is the one at the next start.
        if (!asLeft || !atNextStart)
            faults.append(QStringLiteral("step %1 of %2 refused (%3): the operation reported %4 but left "
                                         "rows or files not as %5 %6:\n%7")
                              .arg(k)
                              .arg(steps)
                              .arg(outcome.steps[k - 1].describe(),
                                   outcome.succeeded ? QStringLiteral("success") : QStringLiteral("failure"),
                                   outcome.succeeded ? QStringLiteral("after the unfailed run")
                                                     : QStringLiteral("before"),
                                   asLeft ? QStringLiteral("at the next start") : QString(),
                                   State::difference(expected, asLeft ? outcome.nextStart : outcome.after)));
    }
    if (!faults.isEmpty()) {
        const QString text = QStringLiteral("%1 of %2 steps refused in turn leave rows or files astray:\n%3")
                                 .arg(faults.size())
                                 .arg(steps)
                                 .arg(faults.join(QLatin1Char('\n')));
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
        return -1;
    }
    return static_cast<int>(steps);
}
