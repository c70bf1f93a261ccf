// Times project creation from a large tender package, its export and the import of the export,
// beside the same work done by the command-line tools unzip and zip, and reports the peak memory.
// Usage: bench_projects [document MB (300)] [documents (60)] [review items (2000)] [bid-opening rows (300)]

#include "platform/programfolder.h"
#include "store/datamodule.h"
#include "store/projectdelete.h"
#include "store/projectexport.h"
#include "store/projectimport.h"
#include "tests/support/programfixture.h"
#include "tests/support/tenderpackage.h"
#include "tests/support/testmain.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

double timeIt(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

void runTool(const QString& program, const QStringList& arguments, const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void report(const char* what, double ours, const char* tool, double theirs, double target) {
    const double ratio = ours / theirs;
    std::printf("%-22s %7.2f s   %-12s %7.2f s   ratio %.2f (target %.1f) %s\n", what, ours, tool, theirs,
                ratio, target, ratio <= target ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    prepareTestProcess();
    QApplication app(argc, argv);
    scriptedDialogs();
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 300;
    const int documents = args.size() > 2 ? args[2].toInt() : 60;
    const int reviewItems = args.size() > 3 ? args[3].toInt() : 2000;
    const int openBidRows = args.size() > 4 ? args[4].toInt() : 300;

    QTemporaryDir work;
    const QString package = work.filePath(QStringLiteral("大型招标项目.tFile"));
    const double built = timeIt([&] {
        TenderPackage::large(reviewItems, openBidRows, megabytes * 1024 * 1024, documents).write(package);
    });
    std::printf(
        "package: %lld MB of incompressible documents in %d files, %d review items, %d bid-opening rows "
        "(%.1f MB, built in %.1f s)\n",
        static_cast<long long>(megabytes), documents, reviewItems, openBidRows,
        double(QFileInfo(package).size()) / 1048576.0, built);

    ProgramFixture fx;
    const QString name = QStringLiteral("性能测试项目");
    const QString exported = work.filePath(QStringLiteral("性能测试项目.bxFile"));
    const QString toolOut = work.filePath(QStringLiteral("tool"));
    double create = 1e9, unzipCreate = 1e9, exportTime = 1e9, zipTime = 1e9, import = 1e9, unzipImport = 1e9;

    // Two rounds, each best time kept, the program and the tool taking turns on a warm cache.
    for (int round = 0; round < 2; ++round) {
        QString msg;
        if (round > 0)
            require(DeletePrj(name) == 0, "delete");
        create = qMin(create, timeIt([&] { require(DM->InitTBBase(name, package, msg) == 0, "creation"); }));
        sCurPrjName.clear();
        const qint64 documentBytes = megabytes * 1024 * 1024 / documents * documents;
        require(folderBytes(projectFolder(name) + QStringLiteral("/ZBFile/File")) == documentBytes,
                "created files");
        QDir(toolOut).removeRecursively();
        unzipCreate = qMin(unzipCreate, timeIt([&] {
                               runTool(QStringLiteral("unzip"),
                                       {QStringLiteral("-q"), package, QStringLiteral("-d"), toolOut});
                           }));

        exportTime =
            qMin(exportTime, timeIt([&] { require(exportProjectFile(name, exported, msg) == 0, "export"); }));
        const QString zipped = work.filePath(QStringLiteral("tool.zip"));
        QFile::remove(zipped);
        zipTime = qMin(zipTime, timeIt([&] {
                           runTool(QStringLiteral("zip"),
                                   {QStringLiteral("-r"), QStringLiteral("-6"), QStringLiteral("-q"), zipped,
                                    QStringLiteral(".")},
                                   projectFolder(name));
                       }));

        require(DeletePrj(name) == 0, "delete before import");
        scriptedDialogs().clear();
        import = qMin(import, timeIt([&] { require(importProjectFile(nullptr, exported), "import");
    }));
    require(folderBytes(projectFolder(name) + QStringLiteral("/ZBFile/File")) == documentBytes,
            "imported files");
    QDir(toolOut).removeRecursively();
    unzipImport = qMin(
        unzipImport, timeIt([&] {
            runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), exported, QStringLiteral("-d"), toolOut});
        }));
}

report("create from package", create, "unzip", unzipCreate, 1.3);
report("export project file", exportTime, "zip -r -6", zipTime, 1.2);
report("import project file", import, "unzip", unzipImport, 1.3);
const long peak = peakMegabytes();
std::printf("peak memory (resident) %ld MB (target under 100 MB) %s\n", peak, peak < 100 ? "ok" : "OVER");
return 0;
}
