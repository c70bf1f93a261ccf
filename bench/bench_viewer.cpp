// The PDF viewer control on a scanned-style document of 1,000 pages (an image on every page, 100 MB or
// more): open and jump to page 900; the memory the shown document adds over a baseline taken before
// the first load, for 100 and for 1,000 pages; placing a seal and saving beside the qpdf command
// rewriting the same file, min and median over several rounds.
// Usage: bench_viewer [pages (1000)] [image side in pixels (340)] [rounds (5)]

#include "adapters/programfolder.h"
#include "platform/application.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "tests/support/platform/testpdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double ms(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

double minOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void settle(Application& app) {
    for (int i = 0; i < 20; ++i)
        app.processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const QStringList args = app.arguments();
    const int pages = args.size() > 1 ? args[1].toInt() : 1000;
    const int side = args.size() > 2 ? args[2].toInt() : 340;
    const int rounds = qMax(1, args.size() > 3 ? args[3].toInt() : 5);
    const int target = pages * 9 / 10;

    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("Seal")));
    QImage seal(240, 240, QImage::Format_ARGB32);
    seal.fill(Qt::transparent);
    {
        QPainter p(&seal);
        p.setPen(QPen(Qt::red, 12));
        p.drawEllipse(seal.rect().adjusted(8, 8, -8, -8));
    }
    seal.save(dir.filePath(QStringLiteral("Seal/seal.png")));

    const QString pdf = dir.filePath(QStringLiteral("big.pdf"));
    const QString small = dir.filePath(QStringLiteral("small.pdf"));
    QElapsedTimer timer;
    timer.start();
    if (!TestPdf::writeScanned(pdf, pages, side) || !TestPdf::writeScanned(small, pages / 10, side)) {
        std::fprintf(stderr, "cannot write the documents\n");
        return 1;
    }
    std::printf("documents: %d pages %.1f MB, %d pages %.1f MB, an image on every page (written in %.1f s)\n",
                pages, QFileInfo(pdf).size() / 1048576.0, pages / 10, QFileInfo(small).size() / 1048576.0,
                ms(timer) / 1000);

    TSPApplication viewer;
    viewer.resize(900, 1100);
    viewer.show();
    settle(app);
    const long baseline = residentKiB(); // before any document is loaded

    // Memory of the shown document, against the same baseline; it must not follow the page count.
    for (const QString& file : {small, pdf}) {
        ISPDocument* shown = viewer.Open(file);
        shown->GoToPage(shown->PageCount() * 9 / 10);
        settle(app);
        std::printf("%-9s (%4d pages): viewer with the document shown +%ld KiB over the baseline\n",
                    qPrintable(QFileInfo(file).fileName()), shown->PageCount(), residentKiB() - baseline);
        viewer.Close(QVariant(false));
        settle(app);
    }

    timer.restart();
    ISPDocument* doc = viewer.Open(pdf);
    doc->GoToPage(target);
    const double openJump = ms(timer);
    while (doc->CurrentPage() != target)
        app.processEvents();
    app.processEvents(); // the page renders
    std::printf("open + jump to page %d: %.1f ms (drawn after %.1f ms)\n", target, openJump, ms(timer));

    // The program and the tool take turns on a warm cache.
    std::vector<double> sealSave, qpdfRewrite;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        TestPdf::qpdfTool({pdf, dir.filePath(QStringLiteral("rewritten.pdf"))});
        qpdfRewrite.push_back(ms(timer));
        timer.restart();
        viewer.placeSeal(target, QPointF(300, 400));
        doc->Save(doc->Folder() + doc->FileName());
        sealSave.push_back(ms(timer));
    }
    const double ratio = medianOf(sealSave) / medianOf(qpdfRewrite);
    std::printf(
        "place a seal + save: min %.1f ms median %.1f ms | qpdf rewrite: min %.1f ms median %.1f ms | "
        "ratio min %.2f median %.2f (target 1.00) %s\n",
        minOf(sealSave), medianOf(sealSave), minOf(qpdfRewrite), medianOf(qpdfRewrite),
        minOf(sealSave) / minOf(qpdfRewrite), ratio, ratio <= 1.0 ? "ok" : "OVER");
    std::printf("seals counted: %d; page shown after the saves: %d; memory +%ld KiB over the baseline\n",
                doc->SealCount(), doc->CurrentPage(), residentKiB() - baseline);
    return 0;
}
