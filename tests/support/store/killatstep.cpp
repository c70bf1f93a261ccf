#include "tests/support/store/killatstep.h"

#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/startupcleanup.h"
#include "tests/support/store/stepfailer.h"
#include "tests/support/store/storesnapshot.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that neither ends nor reaches its step in this time hangs (a box no answer was queued for).
constexpr int kChildLimitMs = 10 * 60 * 1000;
// How a child that did not end at its step tells why.
constexpr int kReturned = 2;
constexpr int kThrew = 3;
// Lines of a difference shown for each ended step.
constexpr int kLines = 12;

// What the next start finds: every row and file of the program folder, the files written outside
// it, and the rows of either database that name a missing file. Left out: the day's log; SQLite's
// rollback journals (the new connections play back one that a kill left armed, and one that SQLite
// never armed, its header still zero, stays, harmless); and the new-project window's preview folder
// TempZBFile, outside every project, named by no row and never packed, which a preview killed
// before its removal leaves as the window itself does when it closes without a name.
struct Found {
    StoreSnapshot program;
    StoreSnapshot outside;
    QStringList missing;
};

QStringList rowsNamingMissingFiles(const QString& program) {
    QStringList rows;
    for (const QString& db : {QStringLiteral("SSTBBase.db"), QStringLiteral("SSTBPack.db")}) {
        const QString file = program + QStringLiteral("/DB/") + db;
        for (const QStringList& row :
             dbRows(file, QStringLiteral("select PrjName,FileName,FilePath from tFile where FilePath<>''"))) {
            const QString full = ProgramFolder::storedFile(row[2]);
            if (full.isEmpty() || !QFileInfo(full).isFile())
                rows.append(db + QStringLiteral(" tFile ") + row[0] + QLatin1Char(' ') + row[1] +
                            QStringLiteral(" -> ") + row[2]);
        }
    }
    return rows;
}

Found found(const OperationRun& run) {
    return {StoreSnapshot::take(run.program.path(),
                                {QStringLiteral("Log"), QStringLiteral("DB/SSTBBase.db-journal"),
                                 QStringLiteral("DB/SSTBPack.db-journal"), QStringLiteral("TempZBFile")}),
            StoreSnapshot::take(run.outside, {}), rowsNamingMissingFiles(run.program.path())};
}

// The part of a copy that was cut off (filecopy.h writes it beside its target under a hidden name).
bool isCopyPart(const QString& relative) {
    const QString name = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
    return name.startsWith(QStringLiteral(".velmorant-")) && name.endsWith(QStringLiteral(".part"));
}

// Outside the program folder (an exported file) each path holds what it held before or what the
// unfailed run wrote there, never a partial file under a final name. The part of a cut-off copy may
// stay: the next write into that folder removes it, and it bears no name the bidder picked.
QStringList outsideFaults(const StoreSnapshot& before, const StoreSnapshot& after, const StoreSnapshot& now) {
    QStringList paths = before.paths() + after.paths() + now.paths();
    paths.removeDuplicates();
    paths.sort();
    QStringList faults;
    for (const QString& path : paths) {
        const QStringList held = now.entry(path);
        if (held != before.entry(path) && held != after.entry(path) && !isCopyPart(path))
            faults.append(QStringLiteral("  outside, neither as before nor as after: ") + path);
    }
    return faults;
}

// Writes the whole message to the pipe (the child's last words).
void tell(int fd, const QByteArray& message) {
    for (qsizetype done = 0; done < message.size();) {
        const ssize_t n = ::write(fd, message.constData() + done, static_cast<size_t>(message.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// In the child: the data module as at a start, then the operation, ended just before step k. Only
// the operation runs here: no test macro, no destructor, no exit handler of the parent.
[[noreturn]] void runChild(const RefusableOperation& operation, OperationRun& run, int k, int fd) {
    // A child outlives no parent (one stopped by the watchdog), and its last words to a parent that
    // is gone fail quietly.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::signal(SIGPIPE, SIG_IGN);
    DM = new TDM;
    StepFailer failer(k, [fd](const OperationStep& step) {
        tell(fd, (step.kind + QLatin1Char('\n') + step.text).toUtf8());
        ::_exit(0);
    });
    int code = kReturned;
    try {
        operation.run(run);
    } catch (...) {
        code = kThrew;
    }
    tell(fd, QByteArray::number(failer.count()));
    ::_exit(code);
}

// How the child ended: at its step (that step), or a text that says what went wrong instead.
struct ChildEnd {
    OperationStep step;
    QString problem;
};

ChildEnd endInChild(const RefusableOperation& operation, OperationRun& run, int k) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {{}, QStringLiteral("no pipe")};
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {{}, QStringLiteral("no child process")};
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(operation, run, k, fds[1]);
    }
    ::close(fds[1]);
    QByteArray words;
    bool hung = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kChildLimitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            hung = true;
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        words.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (hung)
        return {{}, QStringLiteral("the child hung (a box without a queued answer?)")};
    if (!WIFEXITED(status))
        return {{}, QStringLiteral("the child died of signal %1").arg(WTERMSIG(status))};
    const QString text = QString::fromUtf8(words);
    if (WEXITSTATUS(status) == kReturned || WEXITSTATUS(status) == kThrew)
        return {{},
                QStringLiteral("the operation %1 after %2 steps, before this one")
                    .arg(WEXITSTATUS(status) == kThrew ? QStringLiteral("threw") : QStringLiteral("returned"),
                         text)};
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    if (WEXITSTATUS(status) != 0 || newline < 0)
        return {{}, QStringLiteral("the child ended with code %1").arg(WEXITSTATUS(status))};
    return {{text.left(newline), text.mid(newline + 1)}, {}};
}

// Each difference shifted under its heading; its first lines tell.
QString indented(const QString& text) {
    return QStringLiteral("    ") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\n    "));
}

struct Reference {
    Found before;
    Found after;
    QList<OperationStep> steps;
};

// Ends the operation at step k in a child and judges what the next start finds; empty when sound.
QString judgeEndAt(const RefusableOperation& operation, const Reference& reference, int k) {
    ProgramFixture program;
    QTemporaryDir outside;
    OperationRun run{program, outside.path()};
    operation.prepare(run);
    const Found before = found(run);
    delete DM;
    DM = nullptr;
    scriptedDialogs().clear();
    const ChildEnd end = endInChild(operation, run, k);
    const OperationStep& expected = reference.steps[k - 1];
    const QString heading = QStringLiteral("step %1 of %2 (%3)")
                                .arg(k)
                                .arg(reference.steps.size())
                                .arg(end.problem.isEmpty() ? end.step.describe() : expected.describe());
    if (!end.problem.isEmpty())
        return heading + QStringLiteral(": ") + end.problem;
    if (!end.step.sameAs(expected))
        return heading +
               QStringLiteral(": another step came than in the unfailed run (%1)").arg(expected.describe());
    if (!runStartupCleanup())
        return heading + QStringLiteral(": the next start stops (a database does not open)");
    Found now;
    try {
        now = found(run);
    } catch (const std::exception& e) {
        return heading + QStringLiteral(": what the next start finds cannot be read (%1)")
                             .arg(QString::fromUtf8(e.what()));
    }

    QStringList faults;
    for (const QString& row : now.missing)
        if (!before.missing.contains(row) && !reference.after.missing.contains(row))
            faults.append(QStringLiteral("  a row names a missing file: ") + row);
    for (const QString& path : now.program.files())
        if (path.startsWith(QStringLiteral("Project/")) && !before.program.holds(path) &&
            !reference.after.program.holds(path))
            faults.append(QStringLiteral("  a stray file stands in the project folder: ") + path);
    const StoreSnapshot& after = reference.after.program;
    const QStringList held = now.program.asBeforeOrPartOfAfter(before.program, after, operation.refreshed);
    const bool asBefore = now.program.withPartsOf(before.program, held) == before.program;
    const bool asAfter = now.program.withPartsOf(after, held) == after;
    if (!asBefore && !asAfter) {
        faults.append(QStringLiteral("  rows and files are neither as before nor as after the unfailed run;"
                                     " against before:"));
        faults.append(indented(StoreSnapshot::difference(before.program, now.program, kLines)));
        faults.append(QStringLiteral("  against after:"));
        faults.append(indented(StoreSnapshot::difference(reference.after.program, now.program, kLines)));
    }
    faults += outsideFaults(before.outside, reference.after.outside, now.outside);
    return faults.isEmpty() ? QString() : heading + QLatin1Char('\n') + faults.join(QLatin1Char('\n'));
}

// The unfailed run, started as each child starts (the data module connected anew after prepare).
bool unfailedRun(const RefusableOperation& operation, Reference& reference) {
    ProgramFixture program;
    QTemporaryDir outside;
    OperationRun run{program, outside.path()};
    operation.prepare(run);
    reference.before = found(run);
    delete DM;
    DM = new TDM;
    scriptedDialogs().clear();
    bool succeeded = false;
    {
        StepFailer failer;
        try {
            succeeded = operation.run(run);
        } catch (const std::exception&) {
            succeeded = false;
        }
        reference.steps = failer.steps();
    }
    reference.after = found(run);
    return succeeded;
}

} // namespace

int killAtEachStep(const RefusableOperation& operation) {
    Reference reference;
    if (!unfailedRun(operation, reference)) {
        QTest::qFail("the operation fails without an ended step", __FILE__, __LINE__);
        return -1;
    }
    QStringList faults;
    QString previous; // what the step before left, told once for a run of steps that leave the same
    for (int k = 1; k <= reference.steps.size(); ++k) {
        const QString fault = judgeEndAt(operation, reference, k);
        if (fault.isEmpty()) {
            previous.clear();
            continue;
        }
        const qsizetype newline = fault.indexOf(QLatin1Char('\n'));
        const QString what = newline < 0 ? QString() : fault.mid(newline);
        faults.append(!what.isEmpty() && what == previous
                          ? fault.left(newline) + QStringLiteral(": as the step before")
                          : fault);
        previous = what;
    }
    if (!faults.isEmpty()) {
        const QString text = QStringLiteral("%1: %2 of %3 steps, the process ended just before each, leave "
                                            "the next start other than before or after the operation:\n%4")
                                 .arg(QString::fromUtf8(QTest::currentDataTag()))
                                 .arg(faults.size())
                                 .arg(reference.steps.size())
                                 .arg(faults.join(QLatin1Char('\n')));
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
        return -1;
    }
    return static_cast<int>(reference.steps.size());
}
