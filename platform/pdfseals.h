#pragma once

// Electronic seals in PDF files, drawn into the page content: each seal is a form XObject that
// carries the seal marker and shows the seal picture (an image XObject). No qpdf header leaks past
// this adapter.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace PdfSeals {

// One seal to be placed. Coordinates are those of the page as it is shown: points from the top-left
// corner of the crop box, with the page's rotation applied, so the seal appears upright.
struct Placement {
    int pageIndex = 0; // 0-based
    QPointF centre;
    double size = 0; // edge length in points
};

// Number of marked seals in the file. Throws AppError when the file is no readable PDF.
int countSeals(const QString& path);

// Writes `source` with the seals drawn into their pages to `target` (which may be `source`). The
// output goes to a temporary file beside `target` that then replaces it, so a failure leaves
// `target` as it was. Throws AppError on every failure.
void writeSealed(const QString& source, const QString& target, const QList<Placement>& seals,
                 const QImage& picture);

// Copies a file the same safe way (temporary file beside the target, then renamed over it).
void copySafely(const QString& source, const QString& target);

} // namespace PdfSeals
