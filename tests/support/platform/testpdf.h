#pragma once

// PDF files for viewer tests and benchmarks, made with QPdfWriter at test time.

#include <QColor>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

namespace TestPdf {

// The square drawn on every page, in points from the page's top-left corner.
inline QRectF markRect() {
    return {100, 100, 50, 50};
}

// An A4 document of `pages` pages (595 x 842 points, no margins, 72 dpi) whose page n (from 0) is
// drawn by drawPage(painter, n).
inline bool writePages(const QString& path, int pages, const std::function<void(QPainter&, int)>& drawPage) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        drawPage(painter, page);
    }
    return painter.end();
}

// An A4 document of `pages` pages, each with a black square at markRect().
inline bool write(const QString& path, int pages) {
    return writePages(path, pages, [](QPainter& painter, int page) {
        painter.fillRect(markRect(), Qt::black);
        // A stripe whose length tells the pages apart.
        painter.fillRect(QRectF(20, 800, 5 + (page % 100) * 5, 10), Qt::gray);
    });
}

// A document of `pages` A4 pages as a scanner makes them: every page carries an image of its own
// (grey noise, which no filter shrinks much, of side x side pixels) besides the square at markRect().
inline bool writeScanned(const QString& path, int pages, int side) {
    QImage scan(side, side, QImage::Format_Grayscale8);
    quint32 state = 12345;
    return writePages(path, pages, [&](QPainter& painter, int) {
        for (int y = 0; y < side; ++y) {
            uchar* line = scan.scanLine(y);
            for (int x = 0; x < side; ++x) {
                state = state * 1664525u + 1013904223u;
                line[x] = uchar(state >> 24);
            }
        }
        painter.drawImage(QRectF(60, 200, 475, 475), scan);
        painter.fillRect(markRect(), Qt::black);
    });
}

// Runs the qpdf command line tool; returns its exit code.
inline int qpdfTool(const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("qpdf"), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

} // namespace TestPdf
