#pragma once

#include <QImage>
#include <QList>
#include <QPdfView>

// The page view of the PDF viewer control: one page at a time, with the seals placed but not yet
// saved drawn over it (the view draws only the page content), and the seal tool that places a seal
// where the user clicks.
class SealPdfView : public QPdfView {
    Q_OBJECT
public:
    struct Mark {
        int pageIndex;
        QPointF centre; // points from the top-left corner of the page as shown
        double size;    // points
    };

    explicit SealPdfView(QWidget* parent = nullptr);

    void setSealPicture(const QImage& picture) { m_picture = picture; }
    void setMarks(const QList<Mark>& marks);
    void setSealToolArmed(bool armed);
    bool sealToolArmed() const { return m_armed; }

    int currentPageIndex() const;
    // Where the shown page lies in viewport coordinates (the view's own single-page layout).
    QRect pageRect() const;
    // Viewport point to page point (in points); false when the point lies beside the page.
    bool toPagePoint(const QPoint& viewportPos, QPointF* pagePoint) const;
    QPoint toViewportPoint(const QPointF& pagePoint) const;

Q_SIGNALS:
    // A click with the seal tool armed, at this spot of the shown page.
    void sealRequested(int pageIndex, QPointF centre);
    void pageFlipRequested(int step);
    void sealToolArmedChanged(bool armed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double pixelsPerPoint() const;

    QImage m_picture;
    QList<Mark> m_marks;
    bool m_armed = false;
};
