/*
 * Converts a document to PDF by running the converter headless inside a temporary work folder that
 * holds its own profile, HOME and output folder. toPdf finds the program and prepares the folders.
 * It then starts the process in a group of its own and waits with a time-out, ending the whole
 * group when time runs out. Success is judged only by a single PDF in the output folder, which is
 * moved to the target; the work folder is removed when toPdf returns.
 */
#include "adapters/officeconvert.h"

#include "adapters/filecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace OfficeConvert {

namespace {

// LibreOffice's launcher starts the office process as its child: each conversion runs in a process
// group of its own, so a time-out ends them all.
void endProcessGroup(QProcess& process) {
    const qint64 pid = process.processId();
    // A negative pid sends SIGKILL to the group whose id is the launcher's pid, as set by setpgid
    // in toPdf. kill and waitForFinished then reap the launcher itself, waiting up to ten seconds.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(10000);
}

// Waits for the process; false when the time ran out.
bool waitForProcess(QProcess& process, const Options& options) {
    if (!options.pumpEvents || !QCoreApplication::instance())
        return process.waitForFinished(options.timeoutMs);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(options.timeoutMs);
    // A process that already ended emits no further finished signal, so the loop would otherwise
    // sit until the timer fires.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !timedOut;
}

// The one PDF the converter wrote into the folder (it names it after the source).
QString writtenPdf(const QString& folder) {
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // No PDF or several PDFs give empty text, which toPdf counts as a failure.
    return pdfs.size() == 1 ? QDir(folder).filePath(pdfs.first()) : QString();
}

// A URL is independent of the converter's locale, so non-ASCII file names arrive intact.
QString fileUrl(const QString& path) {
    // The path is made absolute first, so the URL names the same file whatever folder the
    // converter runs in; percent-encoding keeps the Latin-1 text lossless.
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

} // namespace

QString findConverter(const QString& program) {
    // Text with a slash is a path and must name an executable file; otherwise the PATH is
    // searched.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

Result toPdf(const QString& source, const QString& pdfPath, const Options& options) {
    Result result;
    const QString program = findConverter(options.program);
    if (program.isEmpty()) {
        result.outcome = Outcome::NoConverter;
        result.detail = QStringLiteral("%1 not found").arg(options.program);
        return result;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/velmorant-convert-XXXXXX"));
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString home = work.filePath(QStringLiteral("home"));
    const QString out = work.filePath(QStringLiteral("out"));
    // Any failure here keeps the default outcome, ExportFailed.
    if (!work.isValid() || !QDir().mkpath(profile) || !QDir().mkpath(home) || !QDir().mkpath(out)) {
        result.detail = QStringLiteral("no temporary folder");
        return result;
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    // Merged channels let readAll below collect everything the converter printed into detail.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // This runs in the child before exec: the child becomes leader of a new group, which
    // endProcessGroup relies on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.setProgram(program);
    process.setArguments(
        {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
         QStringLiteral("-env:UserInstallation=") + fileUrl(profile), QStringLiteral("--convert-to"),
         QStringLiteral("pdf"), QStringLiteral("--outdir"), out, fileUrl(source)});
    process.start();
    if (!process.waitForStarted(30000)) {
        result.outcome = Outcome::NoConverter;
        result.detail = process.errorString();
        return result;
    }
    if (!waitForProcess(process, options)) {
        endProcessGroup(process);
        result.outcome = Outcome::TimedOut;
        result.detail = QStringLiteral("no answer within %1 ms").arg(options.timeoutMs);
        return result;
    }
    result.detail = QString::fromLocal8Bit(process.readAll()).trimmed();

    // The converter exits with 0 on many failures: only the written PDF counts.
    const QString written = writtenPdf(out);
    if (written.isEmpty()) {
        // Output containing "could not be loaded" means LoadFailed; anything else means
        // ExportFailed.
        result.outcome = result.detail.contains(QStringLiteral("could not be loaded"))
                             ? Outcome::LoadFailed
                             : Outcome::ExportFailed;
        return result;
    }
    if (!moveFileReplacing(written, pdfPath)) {
        result.outcome = Outcome::ExportFailed;
        result.detail = QStringLiteral("cannot write %1").arg(pdfPath);
        return result;
    }
    result.outcome = Outcome::Converted;
    return result;
}

} // namespace OfficeConvert
