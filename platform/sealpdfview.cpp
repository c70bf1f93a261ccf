/*
 * Adds seal marks and a seal tool to the PDF page view. pageRect recomputes where the shown page
 * sits from zoom mode, margins and scroll bars, and the point conversions build on it, so painted
 * marks and clicked points share one geometry. Clicks, wheel and page keys become signals; the
 * view neither stores seals nor changes page itself.
 */
#include "platform/sealpdfview.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

SealPdfView::SealPdfView(QWidget* parent) : QPdfView(parent) {
    setPageMode(PageMode::SinglePage);
    setZoomMode(ZoomMode::FitToWidth);
    setFocusPolicy(Qt::StrongFocus);
}

// Replaces all marks; marks on other pages are kept but drawn only while their page is shown.
void SealPdfView::setMarks(const QList<Mark>& marks) {
    m_marks = marks;
    viewport()->update();
}

// The early return lets sealToolArmedChanged fire only on a real change.
void SealPdfView::setSealToolArmed(bool armed) {
    if (m_armed == armed)
        return;
    m_armed = armed;
    viewport()->setCursor(armed ? Qt::CrossCursor : Qt::ArrowCursor);
    Q_EMIT sealToolArmedChanged(armed);
}

int SealPdfView::currentPageIndex() const {
    return pageNavigator()->currentPage();
}

QRect SealPdfView::pageRect() const {
    QPdfDocument* doc = document();
    if (!doc || doc->status() != QPdfDocument::Status::Ready || doc->pageCount() == 0)
        return {};
    // Screen pixels per PDF point at 100% zoom: at 96 logical dpi that is 96/72 ≈ 1.333.
    const qreal resolution = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const QSizeF points = doc->pagePointSize(currentPageIndex());
    const QMargins margins = documentMargins();
    const QSize area = viewport()->size();
    QSize size;
    switch (zoomMode()) {
    case ZoomMode::Custom:
        size = QSizeF(points * resolution * zoomFactor()).toSize();
        break;
    case ZoomMode::FitToWidth: {
        size = QSizeF(points * resolution).toSize();
        // For example, a 600-point-wide page at 96 dpi is 800 px; with 612 px between the margins
        // it is scaled by 612/800 = 0.765.
        const qreal factor = qreal(area.width() - margins.left() - margins.right()) / qreal(size.width());
        size *= factor;
        break;
    }
    case ZoomMode::FitInView: {
        const QSize available(area + QSize(-margins.left() - margins.right(), -pageSpacing()));
        size = QSizeF(points * resolution).toSize().scaled(available, Qt::KeepAspectRatio);
        break;
    }
    }
    const int totalWidth = size.width() + margins.left() + margins.right();
    // Centred when the page is narrower than the viewport; otherwise x is half the side margins.
    // Subtracting the scroll values moves the page as the view scrolls.
    const int x = (qMax(totalWidth, area.width()) - size.width()) / 2;
    return QRect(QPoint(x - horizontalScrollBar()->value(), margins.top() - verticalScrollBar()->value()),
                 size);
}

double SealPdfView::pixelsPerPoint() const {
    const QRect page = pageRect();
    const QSizeF points = document()->pagePointSize(currentPageIndex());
    // Shown width over point width; a page of zero width gives 1.
    return points.width() > 0 ? page.width() / points.width() : 1.0;
}

bool SealPdfView::toPagePoint(const QPoint& viewportPos, QPointF* pagePoint) const {
    const QRect page = pageRect();
    // Clicks beside the page, or with no ready page, are rejected, so sealRequested always carries
    // a point on the page.
    if (page.isEmpty() || !page.contains(viewportPos))
        return false;
    *pagePoint = QPointF(viewportPos - page.topLeft()) / pixelsPerPoint();
    return true;
}

QPoint SealPdfView::toViewportPoint(const QPointF& pagePoint) const {
    return pageRect().topLeft() + (pagePoint * pixelsPerPoint()).toPoint();
}

void SealPdfView::paintEvent(QPaintEvent* event) {
    QPdfView::paintEvent(event);
    if (m_marks.isEmpty() || m_picture.isNull() || pageRect().isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int page = currentPageIndex();
    const double scale = pixelsPerPoint();
    for (const Mark& mark : m_marks) {
        if (mark.pageIndex != page)
            continue;
        // Mark sizes are in points, so seals scale with the zoom: a 113.4-point seal at 1.5 px per
        // point is about 170 px wide.
        const double edge = mark.size * scale;
        const QPointF centre = QPointF(toViewportPoint(mark.centre));
        painter.drawImage(QRectF(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge), m_picture);
    }
}

void SealPdfView::mousePressEvent(QMouseEvent* event) {
    QPointF point;
    // Only an armed left click on the page is consumed; every other press goes to the base view.
    if (m_armed && event->button() == Qt::LeftButton && toPagePoint(event->position().toPoint(), &point)) {
        Q_EMIT sealRequested(currentPageIndex(), point);
        event->accept();
        return;
    }
    QPdfView::mousePressEvent(event);
}

// At the end of a page the wheel turns to the next one, at its top to the previous one.
void SealPdfView::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    QScrollBar* bar = verticalScrollBar();
    // Ctrl+wheel bypasses the page flipping and goes to the base view.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        if (dy < 0 && bar->value() >= bar->maximum()) {
            Q_EMIT pageFlipRequested(1);
            event->accept();
            return;
        }
        if (dy > 0 && bar->value() <= bar->minimum()) {
            Q_EMIT pageFlipRequested(-1);
            event->accept();
            return;
        }
    }
    QPdfView::wheelEvent(event);
}

void SealPdfView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        // Page keys always ask for a flip instead of scrolling within the page.
        Q_EMIT pageFlipRequested(event->key() == Qt::Key_PageDown ? 1 : -1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_armed) {
        setSealToolArmed(false);
        event->accept();
        return;
    }
    QPdfView::keyPressEvent(event);
}
