// The zip writer as the export and the bid package use it, one archive per run, for timing the whole
// process beside other zip tools (bench/zip_compare.sh runs them side by side on the same cores).
// Usage: bench_zip export <folder> <archive>             (the project export: every file, level 6)
//        bench_zip package <envelope> <siginfo> <archive> (the bid package: level 6, with password)
// Prints the archive's size, the seconds taken and the peak resident memory.

#include "adapters/ziparchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int usage() {
    std::fprintf(stderr, "usage: bench_zip export <folder> <archive>\n"
                         "       bench_zip package <envelope> <siginfo> <archive>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QElapsedTimer timer;
    timer.start();
    QString error;
    QString archive;
    bool ok = false;
    if (args.size() == 3 && args[0] == QStringLiteral("export")) {
        archive = args[2];
        ok = ZipArchive::zipFolder(args[1], archive, &error, {6, {}});
    } else if (args.size() == 4 && args[0] == QStringLiteral("package")) {
        archive = args[3];
        QFile out(archive);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return usage();
        ok = ZipArchive::zipMembers(
            out.handle(),
            {{args[1], QFileInfo(args[1]).fileName()}, {args[2], QStringLiteral("SigInfo.txt")}},
            {6, QByteArray("!~#=-qwxyzhkpmsn;?:ccdjo")}, &error);
    } else {
        return usage();
    }
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld bytes, %.3f s, peak %ld KiB\n", QFileInfo(archive).size(), timer.elapsed() / 1000.0,
                peakKiB());
    return 0;
}
