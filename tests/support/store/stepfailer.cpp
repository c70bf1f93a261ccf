/*
 * Hooks both the statement seam and the file-step seam into one shared list, so a test can fail or
 * intercept the n-th step of either kind; destruction clears both hooks.
 */
#include "tests/support/store/stepfailer.h"

#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "store/statementseam.h"

#include <QDir>

namespace {

// A path inside the program folder relative to it, so that runs on other program folders compare.
QString shownPath(const QString& path) {
    // Both sides are cleaned so separators and dots do not defeat the prefix test, and the added
    // slash keeps "/p/prog2/x" from matching the program folder "/p/prog".
    const QString clean = QDir::cleanPath(path);
    const QString program = QDir::cleanPath(ProgramFolder::path());
    return !program.isEmpty() && clean.startsWith(program + QLatin1Char('/'))
               ? QDir(program).relativeFilePath(clean)
               : clean;
}

} // namespace

QString OperationStep::describe() const {
    return kind + QStringLiteral(": ") + text;
}

StepFailer::StepFailer(int failed, AtStep atFailed) : m_failed(failed), m_atFailed(std::move(atFailed)) {
    StatementSeam::setHook([this](std::string_view sql) {
        return offer(
            {QStringLiteral("statement"), QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()))});
    });
    FileStepSeam::setHook([this](const char* kind, const QString& path) {
        return offer({QString::fromLatin1(kind), shownPath(path)});
    });
}

StepFailer::~StepFailer() {
    StatementSeam::setHook({});
    FileStepSeam::setHook({});
}

// The step is recorded before the check, so count() already includes it when compared with
// m_failed.
bool StepFailer::offer(OperationStep step) {
    m_steps.append(std::move(step));
    if (count() != m_failed)
        return false;
    if (!m_atFailed)
        return true;
    m_atFailed(m_steps.last());
    // With atFailed given, the seam is told to go on, so the step still runs unless the callback
    // ended the process.
    return false;
}
