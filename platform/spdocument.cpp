/*
 * Holds one PDF opened in the viewer control: load reads the file into QtPdf, and the path, page
 * and save calls pass this document to the owning TSPApplication. Seals placed since the last load
 * or save are kept in a list until savedAs folds them into the file's count. SealCount reads the
 * file's own seals only on first use, and load forgets that count only when the path changes.
 */
#include "platform/spdocument.h"

#include "adapters/apperror.h"
#include "platform/spapplication.h"

#include <QFileInfo>

ISPDocument::ISPDocument(TSPApplication* viewer, const QString& path) : QObject(viewer), m_viewer(viewer) {
    load(path);
}

void ISPDocument::load(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    // A path that is not a regular file is reported as FileNotFound without QtPdf trying to read
    // it.
    const QPdfDocument::Error error =
        QFileInfo(full).isFile() ? m_pdf.load(full) : QPdfDocument::Error::FileNotFound;
    if (error != QPdfDocument::Error::None || m_pdf.status() != QPdfDocument::Status::Ready) {
        // Closed so that a failed load leaves no half-open document behind the exception.
        m_pdf.close();
        throw AppError(QStringLiteral("打开文档失败：%1").arg(path));
    }
    // Reloading the same file after release keeps the cached seal count; a different file must be
    // counted again.
    if (full != m_path)
        m_savedSeals = -1;
    m_path = full;
}

void ISPDocument::release() {
    m_pdf.close();
}

void ISPDocument::savedAs(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    // The saved file is the old one with the placed seals added.
    m_savedSeals = m_savedSeals >= 0 ? m_savedSeals + int(m_placed.size()) : -1;
    m_placed.clear();
    m_path = full;
}

QString ISPDocument::Folder() const {
    const QFileInfo info(m_path);
    return info.absolutePath() + QLatin1Char('/');
}

QString ISPDocument::FileName() const {
    return QFileInfo(m_path).fileName();
}

void ISPDocument::SaveAs(const QString& path) {
    m_viewer->saveDocument(this, path);
}

QVariant ISPDocument::Save(const QString& path) {
    m_viewer->saveDocument(this, path);
    return true;
}

void ISPDocument::GoToPage(int page) {
    m_viewer->goToPage(this, page);
}

int ISPDocument::CurrentPage() const {
    return m_viewer->currentPage(this);
}

int ISPDocument::PageCount() const {
    return m_pdf.pageCount();
}

int ISPDocument::SealCount() {
    // Counted lazily once; 3 in the file plus 2 placed returns 5.
    if (m_savedSeals < 0)
        m_savedSeals = PdfSeals::countSeals(m_path);
    return m_savedSeals + int(m_placed.size());
}
