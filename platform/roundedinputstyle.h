#pragma once

// The rounded look of the one-line and multi-line edits: a filled rounded frame whose border takes the
// accent colour while the input has the focus or the mouse. One style object serves every input of
// the same look, so thousands of inputs share it instead of each carrying a style sheet.

#include <QProxyStyle>

class RoundedInputStyle : public QProxyStyle {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        int cornerRadius = 0;
        QColor frameActive;
        // Extra space above the text of a one-line edit.
        int paddingTop = 0;
        bool operator==(const Look&) const = default;
    };

    // The style of this look, made on first use and kept for the application's life.
    static RoundedInputStyle* shared(const Look& look);

    const Look& look() const { return m_look; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    explicit RoundedInputStyle(const Look& look);
    void drawRoundedPanel(const QStyleOption* option, QPainter* painter) const;

    Look m_look;
};
