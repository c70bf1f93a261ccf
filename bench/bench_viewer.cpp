// The PDF viewer control on a 1,000-page document: open and jump to page 900, place a seal and save,
// against the qpdf command rewriting the same file; resident memory along the way.

#include "platform/application.h"
#include "platform/programfolder.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "tests/support/testpdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QTextStream out(stdout);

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
    QElapsedTimer timer;
    timer.start();
    TestPdf::write(pdf, 1000);
    out << "generated 1000 pages: " << QFileInfo(pdf).size() / 1024 << " KiB in " << ms(timer) << " ms\n";

    const QString small = dir.filePath(QStringLiteral("small.pdf"));
    TestPdf::write(small, 100);

    TSPApplication viewer;
    viewer.resize(900, 1100);
    viewer.show();
    app.processEvents();

    // Memory that a shown document adds, for 100 and for 1,000 pages: it must not follow the page count.
    for (const QString& file : {small, pdf}) {
        const long before = residentKiB();
        {
            QPdfDocument alone;
            alone.load(file);
            out << QFileInfo(file).fileName() << ": QPdfDocument alone " << residentKiB() - before << " KiB";
        }
        const long base = residentKiB();
        ISPDocument* shown = viewer.Open(file);
        shown->GoToPage(shown->PageCount() * 9 / 10);
        for (int i = 0; i < 20; ++i)
            app.processEvents();
        out << ", viewer with the document shown " << residentKiB() - base << " KiB\n";
        viewer.Close(QVariant(false));
    }
    const long rssBase = residentKiB();

    timer.restart();
    ISPDocument* doc = viewer.Open(pdf);
    doc->GoToPage(900);
    const double openJump = ms(timer);
    while (doc->CurrentPage() != 900)
        app.processEvents();
    app.processEvents(); // the page renders
    const double firstPaint = ms(timer);
    out << "open + jump to page 900: " << openJump << " ms (page " << doc->CurrentPage() << ", drawn after "
        << firstPaint << " ms)\n";
    out << "memory of the viewer with the document: " << residentKiB() - rssBase << " KiB\n";

    // The qpdf command rewriting the same file, best of three.
    double qpdfCommand = 1e9;
    for (int i = 0; i < 3; ++i) {
        timer.restart();
        TestPdf::qpdfTool({pdf, dir.filePath(QStringLiteral("rewritten.pdf"))});
        qpdfCommand = qMin(qpdfCommand, ms(timer));
    }

    double sealSave = 1e9;
    for (int i = 0; i < 3; ++i) {
        timer.restart();
        viewer.placeSeal(900, QPointF(300, 400));
        doc->Save(doc->Folder() + doc->FileName());
        sealSave = qMin(sealSave, ms(timer));
    }
    out << "place a seal + save: " << sealSave << " ms; qpdf command rewriting the file: " << qpdfCommand
        << " ms; ratio " << sealSave / qpdfCommand << "\n";
    out << "seals counted: " << doc->SealCount() << "; page shown after save: " << doc->CurrentPage() << "\n";
    out << "memory after the saves: " << residentKiB() - rssBase << " KiB\n";
    return 0;
}
