/*
 * Assembles the viewer control from a seal-aware page view and a toolbar, and tracks two
 * documents: the shown one and one opened by the add-in but not yet shown, both deleted through
 * discardDocument. Each change of document, page or placed seals ends in refreshMarks or
 * refreshToolbar, which rebuild marks and button states from the document. Placed seals stay on
 * the document until saveDocument writes them into a file and reloads it.
 */
#include "platform/spapplication.h"

#include "adapters/apperror.h"
#include "platform/guarded.h"
#include "platform/sealengine.h"
#include "platform/sealpdfview.h"
#include "platform/spaddin.h"
#include "platform/spdocument.h"
#include "platform/tcolor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfPageNavigator>
#include <QPdfPageRenderer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr double kStandardSealMm = 40.0;
// 72 points per inch over 25.4 mm, so the standard 40 mm seal is about 113.4 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

QString noDocument() {
    return QStringLiteral("没有打开的文档");
}
} // namespace

TSPApplication::TSPApplication(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // Inside a window the control works without the seal too; it just offers no seal.
    try {
        // A missing seal leaves m_seal null, which sealInstalled reports and which disables the
        // seal button.
        m_seal = SealEngine().picture();
    } catch (const AppError&) {
    }

    m_view = new SealPdfView(this);
    m_view->setSealPicture(m_seal);
    // Pages render on this thread: a document is closed and reopened around every save, which must
    // never race with a render still running elsewhere.
    if (auto* renderer = m_view->findChild<QPdfPageRenderer*>())
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    buildToolbar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_view, 1);

    // The tool disarms after every click, so one click places one seal; the view's 0-based page
    // index becomes the 1-based page that placeSeal takes.
    connect(m_view, &SealPdfView::sealRequested, this, guarded([this](int pageIndex, QPointF centre) {
                m_view->setSealToolArmed(false);
                placeSeal(pageIndex + 1, centre);
            }));
    connect(m_view, &SealPdfView::pageFlipRequested, this, &TSPApplication::flipPage);
    // Disarming in the view, for example with Escape, unchecks the button; the button's toggled
    // signal arms the view the other way.
    connect(m_view, &SealPdfView::sealToolArmedChanged, m_sealButton, &QToolButton::setChecked);
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this] { refreshToolbar(); });

    m_application = new ISPApplication(this);
    // Like the control it stands in for, it reports its application object once it exists, after
    // the owner had the chance to connect.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT OnApplicationCreate(m_application); }, Qt::QueuedConnection);
    refreshToolbar();
}

TSPApplication::~TSPApplication() {
    // Detaches the view before the documents, which are children of this control, are destroyed
    // with it.
    m_view->setDocument(nullptr);
}

void TSPApplication::probe() {
    // Constructing the engine is the whole check; its picture is discarded.
    const SealEngine engine;
    Q_UNUSED(engine);
}

void TSPApplication::buildToolbar() {
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("sealToolbar"));
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(6, 3, 6, 3);
    auto makeButton = [this](const QString& text) {
        auto* button = new QToolButton(m_toolbar);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    m_prevButton = makeButton(QStringLiteral("上一页"));
    m_nextButton = makeButton(QStringLiteral("下一页"));
    m_pageBox = new QSpinBox(m_toolbar);
    m_pageBox->setMinimum(1);
    m_pageBox->setMaximum(1);
    // Typing a page number jumps only when editing finishes, not on each digit.
    m_pageBox->setKeyboardTracking(false);
    m_pageCountLabel = new QLabel(m_toolbar);
    m_sealButton = makeButton(QStringLiteral("盖章"));
    m_sealButton->setCheckable(true);
    m_undoButton = makeButton(QStringLiteral("撤销盖章"));
    bar->addWidget(m_prevButton);
    bar->addWidget(m_nextButton);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCountLabel);
    bar->addStretch(1);
    bar->addWidget(m_sealButton);
    bar->addWidget(m_undoButton);

    connect(m_prevButton, &QToolButton::clicked, this, [this] { flipPage(-1); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { flipPage(1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (m_document)
            goToPage(m_document, page);
    });
    connect(m_sealButton, &QToolButton::toggled, m_view, &SealPdfView::setSealToolArmed);
    connect(m_undoButton, &QToolButton::clicked, this, &TSPApplication::undoSeal);
}

void TSPApplication::refreshToolbar() {
    const int count = m_document ? m_document->PageCount() : 0;
    const int page = m_document ? currentPage(m_document) : 0;
    m_prevButton->setEnabled(page > 1);
    m_nextButton->setEnabled(page > 0 && page < count);
    {
        // Signals are blocked so that setting the value here does not call goToPage back.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setEnabled(count > 0);
        m_pageBox->setMaximum(qMax(1, count));
        m_pageBox->setValue(qMax(1, page));
    }
    m_pageCountLabel->setText(QStringLiteral("/ %1 页").arg(count));
    m_sealButton->setVisible(m_sealToolOffered);
    m_undoButton->setVisible(m_sealToolOffered);
    m_sealButton->setEnabled(m_document && sealInstalled());
    m_sealButton->setToolTip(sealInstalled() ? QString() : QStringLiteral("尚未安装电子签章"));
    m_undoButton->setEnabled(m_document && !m_document->placedSeals().isEmpty());
    // An armed tool is dropped once the button is unusable or hidden, so no click can place a seal
    // then.
    if (!m_sealButton->isEnabled() || !m_sealToolOffered)
        m_view->setSealToolArmed(false);
}

void TSPApplication::refreshMarks() {
    QList<SealPdfView::Mark> marks;
    if (m_document) {
        for (const PdfSeals::Placement& seal : m_document->placedSeals())
            marks.append({seal.pageIndex, seal.centre, seal.size});
    }
    m_view->setMarks(marks);
    refreshToolbar();
}

void TSPApplication::flipPage(int step) {
    if (!m_document)
        return;
    // Pages are 1-based; a flip before the first or past the last page is ignored.
    const int target = currentPage(m_document) + step;
    if (target >= 1 && target <= m_document->PageCount())
        goToPage(m_document, target);
}

void TSPApplication::discardDocument(ISPDocument* document) {
    if (!document)
        return;
    // The view is detached first when it shows this document's PDF; deleting the document then
    // turns the QPointer fields that point at it into null.
    if (m_view->document() == document->pdf())
        m_view->setDocument(nullptr);
    delete document;
}

void TSPApplication::Close(const QVariant& saveChanges) {
    // A failing save throws before the document is discarded, so it stays shown.
    if (m_document && saveChanges.toBool())
        saveDocument(m_document, m_document->path());
    discardDocument(m_document);
    refreshMarks();
}

ISPDocument* TSPApplication::loadDocument(const QString& path) {
    // Only one unshown document is kept: opening another deletes the previous one.
    discardDocument(m_unshown);
    m_unshown = new ISPDocument(this, path);
    return m_unshown;
}

void TSPApplication::showDocument(ISPDocument* document) {
    // Showing the already shown document keeps it. Clearing m_unshown keeps a later loadDocument
    // from deleting the shown document.
    if (m_document != document)
        discardDocument(m_document);
    if (m_unshown == document)
        m_unshown = nullptr;
    m_document = document;
    m_view->setDocument(document->pdf());
    m_view->pageNavigator()->jump(0, QPointF(), 0);
    refreshMarks();
}

ISPDocument* TSPApplication::Open(const QString& path, const QString&, const QString&, const QString&) {
    ISPDocument* document = loadDocument(path);
    showDocument(document);
    return document;
}

void TSPApplication::goToPage(const ISPDocument* document, int page) {
    // Requests for another document or for pages outside 1..PageCount are ignored without error.
    if (!document || document != m_document || page < 1 || page > document->PageCount())
        return;
    m_view->pageNavigator()->jump(page - 1, QPointF(), 0);
    refreshToolbar();
}

int TSPApplication::currentPage(const ISPDocument* document) const {
    if (!document || document != m_document || document->PageCount() <= 0)
        return 0;
    return m_view->currentPageIndex() + 1;
}

double TSPApplication::sealSizePoints() const {
    // For example, 30 mm gives 30 × 72 / 25.4 ≈ 85 points; 0 falls back to 40 mm.
    return (m_sealSizeMm > 0 ? m_sealSizeMm : kStandardSealMm) * kPointsPerMm;
}

void TSPApplication::placeSeal(int page, const QPointF& centre) {
    if (!m_document)
        throw AppError(noDocument());
    if (!sealInstalled())
        throw AppError(QStringLiteral("检测到尚未安装电子签章，请先安装电子签章"));
    if (page < 1 || page > m_document->PageCount())
        throw AppError(QStringLiteral("页码超出范围：%1").arg(page));
    // Stored 0-based with the size at placing time, so a later size change leaves placed seals as
    // they are.
    m_document->addPlacedSeal({page - 1, centre, sealSizePoints()});
    refreshMarks();
}

void TSPApplication::undoSeal() {
    if (m_document && !m_document->placedSeals().isEmpty()) {
        m_document->removeLastPlacedSeal();
        refreshMarks();
    }
}

void TSPApplication::saveDocument(ISPDocument* document, const QString& path) {
    if (path.isEmpty())
        throw AppError(QStringLiteral("保存文档失败：%1").arg(path));
    const QString source = document->path();
    const QString target = QFileInfo(path).absoluteFilePath();
    // The canonical path also catches a target spelled differently that resolves to the source.
    const bool inPlace = target == source || QFileInfo(target).canonicalFilePath() == source;
    const QList<PdfSeals::Placement> seals = document->placedSeals();
    if (inPlace && seals.isEmpty())
        return; // the file already holds everything the document shows

    const int page = currentPage(document);
    // Reloads from a file, returns to the page shown before, and redraws the marks.
    auto restore = [&](const QString& file) {
        document->load(file);
        if (page > 0)
            goToPage(document, page);
        refreshMarks();
    };
    // The viewer lets go of the file before it is replaced.
    if (inPlace)
        document->release();
    try {
        if (seals.isEmpty())
            PdfSeals::copySafely(source, target);
        else
            PdfSeals::writeSealed(source, target, seals, m_seal);
    } catch (...) {
        if (inPlace)
            restore(source);
        throw;
    }
    // A save to another file releases only after the write succeeded, so a failure leaves the
    // shown document untouched.
    if (!inPlace)
        document->release();
    document->savedAs(target);
    restore(target);
}

void TSPApplication::setSealToolOffered(bool offered) {
    m_sealToolOffered = offered;
    refreshToolbar();
}

void TSPApplication::setZoom(int value) {
    // 0 fits the width, 1 fits the page, 10 and above is a percentage (150 gives factor 1.5); 2 to
    // 9 and negatives leave the zoom unchanged.
    if (value == 0) {
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    } else if (value == 1) {
        m_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    } else if (value >= 10) {
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(value / 100.0);
    }
}

void TSPApplication::setToolbarShown(bool shown) {
    m_toolbar->setVisible(shown);
}

void TSPApplication::setSealSizeMm(int millimetres) {
    // Negative sizes become 0, which means the standard size.
    m_sealSizeMm = qMax(0, millimetres);
}

void TSPApplication::setBackground(int color) {
    QPalette pal = m_view->palette();
    // 0 restores the control's own Dark brush; any other value is converted by TColor.
    pal.setBrush(QPalette::Dark,
                 color == 0 ? palette().brush(QPalette::Dark) : QBrush(TColor::toQColor(color)));
    m_view->setPalette(pal);
}

void TSPApplication::showStartPage(int page) {
    // Out-of-range pages are clamped: 0 or less shows page 1, a too-large number the last page.
    if (m_document && m_document->PageCount() > 0)
        goToPage(m_document, qBound(1, page, m_document->PageCount()));
}
