#pragma once

// The PDF viewer control: shows a document with QtPdf and lets the bidder place the electronic seal
// on its pages. Placed seals are drawn into the page content when the document is saved.

#include "platform/spdocument.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class ISPApplication;
class QLabel;
class QSpinBox;
class QToolButton;
class SealPdfView;

class TSPApplication : public QWidget {
    Q_OBJECT
public:
    explicit TSPApplication(QWidget* parent = nullptr, const QString& name = {});
    ~TSPApplication() override;

    // What creating the control outside any window checks: throws AppError when the electronic
    // seal is not installed. Needs no widget, so it runs on any thread.
    static void probe();

    ISPApplication* Application() const { return m_application; }

    // Closes the shown document; `saveChanges` true saves it first. The viewer is then empty and
    // the file released.
    void Close(const QVariant& saveChanges);
    // Shows the file (the three further texts are not used); throws AppError when it cannot be read.
    ISPDocument* Open(const QString& path, const QString& = {}, const QString& = {}, const QString& = {});
    ISPDocument* ActiveDocument() const { return m_document; }

    // Places the seal on a page (from 1) of the shown document, centred on a point given in points
    // from the page's top-left corner as shown. Throws AppError without a document or seal.
    void placeSeal(int page, const QPointF& centre);
    // Takes back the last seal placed since the last save.
    void undoSeal();
    bool sealInstalled() const { return !m_seal.isNull(); }
    double sealSizePoints() const;

    // Used by the document and the add-in.
    void saveDocument(ISPDocument* document, const QString& path);
    void goToPage(const ISPDocument* document, int page);
    int currentPage(const ISPDocument* document) const;
    ISPDocument* loadDocument(const QString& path);
    void showDocument(ISPDocument* document);
    void setSealToolOffered(bool offered);
    void setZoom(int value);
    void setToolbarShown(bool shown);
    void setSealSizeMm(int millimetres);
    void setBackground(int color);
    void showStartPage(int page);

    SealPdfView* view() const { return m_view; }
    QToolButton* sealButton() const { return m_sealButton; }

Q_SIGNALS:
    // The application object exists; emitted once, after construction, from the event loop.
    void OnApplicationCreate(ISPApplication* application);

private:
    void buildToolbar();
    void flipPage(int step);
    void refreshMarks();
    void refreshToolbar();
    void discardDocument(ISPDocument* document);

    ISPApplication* m_application = nullptr;
    QPointer<ISPDocument> m_document;
    QPointer<ISPDocument> m_unshown; // opened by the add-in, not yet shown
    QImage m_seal;
    bool m_sealToolOffered = true;
    int m_sealSizeMm = 0;

    QWidget* m_toolbar = nullptr;
    QToolButton* m_prevButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QToolButton* m_sealButton = nullptr;
    QToolButton* m_undoButton = nullptr;
    SealPdfView* m_view = nullptr;
};
