// The file operations on a large tender of scanned-style PDFs, each beside the command-line tool a user
// would otherwise use on the same files, taking turns in the same run on a warm cache: project creation
// from the package and unzip, the export and zip -r -6, the import of the export and unzip, the bid
// package writer and zip -6 -P on the same two members. Per operation: min and median of the rounds
// for both, their ratio, and the program's peak memory.
// Usage: bench_projects [document MB (300)] [documents (60)] [rounds (3)] [review items (2000)]
//                       [bid-opening rows (300)]

#include "adapters/programfolder.h"
#include "package/bidpackagewriter.h"
#include "package/packagesettings.h"
#include "store/datamodule.h"
#include "store/projectdelete.h"
#include "store/projectexport.h"
#include "store/projectimport.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

// Seconds per round, one entry per round for the program and for the command-line tool.
struct Timings {
    std::vector<double> program;
    std::vector<double> tool;
};

// Wall-clock seconds, from the nanosecond count of a monotonic timer.
double timeIt(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Any failed step ends the whole benchmark with exit status 1, so no timing from a broken run is
// reported.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

// Waits without a time limit; a crash or a non-zero exit code counts as failure.
void runTool(const QString& program, const QStringList& arguments, const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    require(p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            qPrintable(program));
}

// Sums the sizes of files in every subfolder; folders themselves add nothing.
qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Encrypted data, as the agent's encryption of the bid documents gives it.
void writeRandom(const QString& path, qint64 size) {
    QFile f(path);
    require(f.open(QIODevice::WriteOnly), "write the encrypted member");
    // A fixed seed gives the same bytes on every run, and random data hardly compresses, as
    // encrypted data would not.
    QRandomGenerator generator(11);
    // 2^18 words of 4 bytes is a 1 MiB buffer, refilled for each write.
    std::vector<quint32> block(1 << 18);
    for (qint64 left = size; left > 0;) {
        generator.fillRange(block.data(), block.size());
        // The last write is partial: 2.5 MiB goes out as 1 MiB, 1 MiB, then 0.5 MiB.
        const qint64 n = qMin<qint64>(left, qint64(block.size() * sizeof(quint32)));
        require(f.write(reinterpret_cast<const char*>(block.data()), n) == n, "write the encrypted member");
        left -= n;
    }
}

double minOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// For an even count this takes the upper middle: of 4 sorted values, index 2.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The ratio is program over tool, so below 1 the program is faster; e.g. medians 1.7 s and 2.0 s
// give 0.85, which passes a target of 0.85.
void report(const char* what, const Timings& t, const char* tool, double target) {
    const double ratioMin = minOf(t.program) / minOf(t.tool);
    const double ratioMedian = medianOf(t.program) / medianOf(t.tool);
    std::printf("%-20s min %6.2f s  median %6.2f s | %-10s min %6.2f s  median %6.2f s | ratio min %.2f "
                "median %.2f (target %.2f) %s\n",
                what, minOf(t.program), medianOf(t.program), tool, minOf(t.tool), medianOf(t.tool), ratioMin,
                ratioMedian, target, ratioMedian <= target ? "ok" : "OVER");
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage); // this process only: the tools run as children
    // On Linux ru_maxrss is in kilobytes, hence the division for megabytes.
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    prepareTestProcess();
    QApplication app(argc, argv);
    scriptedDialogs();
    const QStringList args = app.arguments();
    // A missing argument takes the fallback; a non-numeric one reads as 0.
    auto arg = [&args](int i, qint64 fallback) { return args.size() > i ? args[i].toLongLong() : fallback; };
    const qint64 megabytes = arg(1, 300);
    const int documents = int(arg(2, 60));
    // At least one round, so min and median always have a value.
    const int rounds = int(qMax<qint64>(1, arg(3, 3)));
    const int reviewItems = int(arg(4, 2000));
    const int openBidRows = int(arg(5, 300));

    QTemporaryDir work;
    const QString package = work.filePath(QStringLiteral("大型招标项目.tFile"));
    qint64 documentBytes = 0;
    const double built = timeIt([&] {
        QTemporaryDir content;
        const TenderPackage tender =
            TenderPackage::large(reviewItems, openBidRows, megabytes << 20, documents);
        tender.writeContent(content.path());
        // Only the documents' folder is counted; this total later checks created and imported
        // projects.
        documentBytes = folderBytes(content.filePath(QStringLiteral("File")));
        tender.write(package);
    });
    const qint64 packageBytes = QFileInfo(package).size();
    std::printf("package: %d scanned-style PDFs of %.1f MB in all, %d review items, %d bid-opening rows; "
                "%.1f MB zipped (deflate saves %.1f %%), built in %.1f s; %d rounds\n",
                documents, double(documentBytes) / 1048576.0, reviewItems, openBidRows,
                double(packageBytes) / 1048576.0,
                100.0 * (1.0 - double(packageBytes) / double(documentBytes)), built, rounds);
    std::fflush(stdout);

    ProgramFixture fx;
    const QString name = QStringLiteral("性能测试项目");
    const QString exported = work.filePath(QStringLiteral("性能测试项目.bxFile"));
    const QString toolOut = work.filePath(QStringLiteral("tool"));
    const QString toolZip = work.filePath(QStringLiteral("tool.zip"));

    // The two members of a bid package: the encrypted bid documents and the signature information.
    const QString ssk = work.filePath(QStringLiteral("投标文件.SSK"));
    const QString sigInfo = work.filePath(QStringLiteral("SigInfo.txt"));
    // The encrypted member is as large as the documents.
    writeRandom(ssk, documentBytes);
    {
        QFile f(sigInfo);
        require(f.open(QIODevice::WriteOnly) && f.write("{\"code\":\"0\",\"msg\":\"签名成功\"}") > 0,
                "write SigInfo.txt");
    }
    const QString bidPackage = work.filePath(QStringLiteral("投标文件.bFile"));
    const QString toolPackage = work.filePath(QStringLiteral("tool.bFile"));
    const QString password = QString::fromLatin1(bidPackagePassword());

    Timings create, exporting, import, packing;
    for (int round = 0; round < rounds; ++round) {
        QString msg;
        // From the second round on, the project left by the previous round's import is removed
        // before creating it again.
        if (round > 0)
            require(DeletePrj(name) == 0, "delete");
        create.program.push_back(
            timeIt([&] { require(DM->InitTBBase(name, package, msg) == 0, "creation"); }));
        sCurPrjName.clear();
        // The created documents must add up to exactly the written total.
        require(folderBytes(projectFolder(name) + QStringLiteral("/ZBFile/File")) == documentBytes,
                "created files");
        // Cleared so that unzip writes into an empty folder each round.
        QDir(toolOut).removeRecursively();
        create.tool.push_back(timeIt([&] {
            runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), package, QStringLiteral("-d"), toolOut});
        }));

        exporting.program.push_back(
            timeIt([&] { require(exportProjectFile(name, exported, msg) == 0, "export"); }));
        // zip updates an existing archive, so the old one is removed to time a fresh write.
        QFile::remove(toolZip);
        exporting.tool.push_back(timeIt([&] {
            // Run inside the project folder with "." so the members get paths relative to it.
            runTool(QStringLiteral("zip"),
                    {QStringLiteral("-r"), QStringLiteral("-6"), QStringLiteral("-q"), toolZip,
                     QStringLiteral(".")},
                    projectFolder(name));
        }));

        // The import needs the project absent, so it is created anew.
        require(DeletePrj(name) == 0, "delete before import");
        scriptedDialogs().clear();
        import.program.push_back(timeIt([&] { require(importProjectFile(nullptr, exported), "import");
    }));
    // The imported documents must add up to the same total as the created ones.
    require(folderBytes(projectFolder(name) + QStringLiteral("/ZBFile/File")) == documentBytes,
            "imported files");
    QDir(toolOut).removeRecursively();
        import.tool.push_back(timeIt([&] {
            runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), exported, QStringLiteral("-d"), toolOut});
}));

// Both sides pack the same two prepared members.
packing.program.push_back(timeIt([&] { zipBidPackage(bidPackage, ssk, sigInfo); }));
QFile::remove(toolPackage);
packing.tool.push_back(timeIt([&] {
    // -j stores the members under their file names only, and -P encrypts with the same password
    // the program uses.
    runTool(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"),
                                    QStringLiteral("-P"), password, toolPackage, ssk, sigInfo});
}));
std::printf("round %d done\n", round + 1);
std::fflush(stdout);
}

// Targets are the highest acceptable ratio of the program's median time to the tool's.
report("create from package", create, "unzip", 0.85);
report("export project file", exporting, "zip -r -6", 0.9);
report("import project file", import, "unzip", 0.85);
report("bid package", packing, "zip -6 -P", 1.1);
// Peak of this process over all rounds; the tools run as child processes and are not included.
const long peak = peakMegabytes();
std::printf("peak memory (resident) %ld MB (target under 60 MB) %s\n", peak, peak < 60 ? "ok" : "OVER");
return 0;
}
