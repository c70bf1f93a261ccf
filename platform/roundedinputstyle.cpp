#include "platform/roundedinputstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <vector>

namespace {
constexpr int borderWidth = 1;
} // namespace

RoundedInputStyle::RoundedInputStyle(const Look& look) : m_look(look) {}

RoundedInputStyle* RoundedInputStyle::shared(const Look& look) {
    static std::vector<QPointer<RoundedInputStyle>> styles;
    for (const QPointer<RoundedInputStyle>& style : styles)
        if (style && style->look() == look)
            return style;
    auto* style = new RoundedInputStyle(look);
    // Lives as long as the application, so it outlasts every input that uses it.
    style->setParent(qApp);
    styles.emplace_back(style);
    return style;
}

void RoundedInputStyle::drawRoundedPanel(const QStyleOption* option, QPainter* painter) const {
    // A disabled input keeps the quiet border, also under the mouse.
    const bool active =
        (option->state & State_Enabled) && (option->state & (State_HasFocus | State_MouseOver));
    // The border runs along the outermost pixels; the fill reaches under it.
    const qreal half = borderWidth / 2.0;
    const qreal radius = qMax<qreal>(0, m_look.cornerRadius - half);
    QPainterPath path;
    path.addRoundedRect(QRectF(option->rect).adjusted(half, half, -half, -half), radius, radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, m_look.fill);
    painter->strokePath(path, QPen(active ? m_look.frameActive : m_look.fill, borderWidth));
    painter->restore();
}

void RoundedInputStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    // A one-line edit draws its panel; a scroll area (the memo) draws it as its styled background,
    // under the scroll bars' corner, and no frame over it.
    if (element == PE_PanelLineEdit || element == PE_Widget) {
        drawRoundedPanel(option, painter);
        return;
    }
    if (element == PE_FrameLineEdit || element == PE_Frame)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void RoundedInputStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (element == CE_ShapedFrame)
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

int RoundedInputStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const {
    if (metric == PM_DefaultFrameWidth)
        return borderWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect RoundedInputStyle::subElementRect(SubElement element, const QStyleOption* option,
                                        const QWidget* widget) const {
    if (element == SE_LineEditContents)
        return option->rect.adjusted(borderWidth, borderWidth + m_look.paddingTop, -borderWidth,
                                     -borderWidth);
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize RoundedInputStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const {
    if (type == CT_LineEdit)
        return size + QSize(2 * borderWidth, 2 * borderWidth + m_look.paddingTop);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
