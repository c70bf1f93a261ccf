#pragma once

#include "platform/pdfseals.h"

#include <QObject>
#include <QPdfDocument>
#include <QVariant>

class TSPApplication;

// A document opened in the PDF viewer control: its file, the pages QtPdf reads from it, and the seals
// placed on it that reach the file with the next save.
class ISPDocument : public QObject {
    Q_OBJECT
public:
    // Loads the file; throws AppError when it is missing or no readable PDF.
    ISPDocument(TSPApplication* viewer, const QString& path);

    // Folder (with its trailing separator) and file name; joined they give the full path.
    QString Folder() const;
    QString FileName() const;

    // Save under a path, seals included: without a result, and with one (always true; a failure raises).
    void SaveAs(const QString& path);
    QVariant Save(const QString& path);

    // Pages are numbered from 1; CurrentPage is 0 while the document is not shown.
    void GoToPage(int page);
    int CurrentPage() const;
    int PageCount() const;

    // Seals in the document: those in its file and those placed since it was opened or saved.
    int SealCount();

    // Used by the control.
    QString path() const { return m_path; }
    QPdfDocument* pdf() { return &m_pdf; }
    const QList<PdfSeals::Placement>& placedSeals() const { return m_placed; }
    void addPlacedSeal(const PdfSeals::Placement& seal) { m_placed.append(seal); }
    void removeLastPlacedSeal() { m_placed.removeLast(); }
    // Lets go of the file (the viewer shows nothing of it meanwhile) and takes it up again.
    void release();
    void load(const QString& path);
    // After a successful save under `path`: the document is that file and holds every seal.
    void savedAs(const QString& path);

private:
    TSPApplication* m_viewer;
    QString m_path;
    QPdfDocument m_pdf;
    QList<PdfSeals::Placement> m_placed;
    int m_savedSeals = -1; // seals in the file; -1 until counted
};
