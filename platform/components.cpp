/*
 * Implements the Qt widgets that stand in for the designed component kinds: panels, a self-painted
 * button, rounded edits and memos, a grid view with proportional column widths, and a vertical
 * scroll box. Colours arrive as TColor values and go through TColor::toQColor. The rounded edit
 * and memo take their look from RoundedInputStyle::shared. ScrollBarColor filters a memo's
 * scroll-bar events so that their colour survives later restyles.
 */
#include "platform/components.h"
#include "platform/roundedinputstyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// Gives the input the shared style of its look; setting the style it already has would only repolish it.
void useRoundedStyle(QWidget* input, const RoundedInputStyle::Look& look) {
    // The style object comes from RoundedInputStyle::shared for this look instead of being created
    // for each input.
    RoundedInputStyle* style = RoundedInputStyle::shared(look);
    if (input->style() != style)
        input->setStyle(style);
}

QString cssColor(qint32 value) {
    const QColor c = TColor::toQColor(value);
    // A colour with zero alpha becomes the CSS keyword transparent, because name() drops the alpha
    // and would give an opaque colour.
    return c.alpha() == 0 ? QStringLiteral("transparent") : c.name();
}
} // namespace

TPanel::TPanel(QWidget* parent, const QString& name) : QFrame(parent) {
    setObjectName(name);
    // The panel defaults are a raised bevel and the button-face fill, the same values the member
    // initialisers hold.
    setBevelOuter(bvRaised);
    setColor(TColor::clBtnFace);
}

TPanel::TPanel(QWidget* parent, const QString& name, Transparent) : QFrame(parent) {
    setObjectName(name);
    // There is no autofill and no palette change here, so the panel shows its parent's background.
    setBevelOuter(bvNone);
}

void TPanel::setBevelOuter(Bevel bevel) {
    m_bevel = bevel;
    // Only bvNone removes the frame. bvRaised and bvNone both get the raised shadow, which only
    // matters when a frame is drawn.
    setFrameShape(bevel == bvNone ? QFrame::NoFrame : QFrame::Panel);
    setFrameShadow(bevel == bvLowered ? QFrame::Sunken : QFrame::Raised);
}

void TPanel::setColor(qint32 color) {
    m_color = color;
    // Autofill must be on, or the Window colour set in the palette would never be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TColor::toQColor(color));
    setPalette(pal);
}

TscGPButton::TscGPButton(QWidget* parent, const QString& name, const QString& caption)
    : QAbstractButton(parent) {
    setObjectName(name);
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Hover handling is switched on; enterEvent and leaveEvent keep the hot state itself.
    setAttribute(Qt::WA_Hover);
}

QSize TscGPButton::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + 6;
    // The width is the text, plus the icon and its 6-pixel gap if there is one, plus 24 pixels of
    // padding; the height is the text height plus 14, at least 32. A 60×17 caption without an icon
    // gives 84×32.
    return {text.width() + iconWidth + 24, qMax(32, text.height() + 14)};
}

void TscGPButton::enterEvent(QEnterEvent* e) {
    m_hot = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TscGPButton::leaveEvent(QEvent* e) {
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void TscGPButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Only scgpRoundedRect rounds the corners; scgpRect draws square ones whatever
    // ShapeCornerRadius holds.
    const int radius = Options.ShapeStyle == scgpRoundedRect ? Options.ShapeCornerRadius : 0;
    qint32 fill = Options.NormalColor;
    qint32 frame = Options.FrameNormalColor;
    qint32 textColor = Options.FontNormalColor;
    // States are checked in priority order: disabled, pressed, hot, focused. A disabled button
    // keeps the normal frame and text colours, and focus changes only the frame and text, never
    // the fill.
    if (!isEnabled()) {
        fill = Options.DisabledColor;
    } else if (isDown()) {
        fill = Options.PressedColor;
        frame = Options.FramePressedColor;
        textColor = Options.FontHotColor;
    } else if (m_hot) {
        fill = Options.HotColor;
        frame = Options.FrameHotColor;
        textColor = Options.FontHotColor;
    } else if (hasFocus()) {
        frame = Options.FrameFocusedColor;
        textColor = Options.FontFocusedColor;
    }
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // With TransparentBackground set and a fill of clNone, the body is left unpainted so the
    // parent shows through; the frame is still drawn.
    if (!(TransparentBackground && fill == TColor::clNone))
        p.fillPath(path, TColor::toQColor(fill));
    p.setPen(QPen(TColor::toQColor(frame), 1));
    p.drawPath(path);

    // The content keeps 6 pixels at the left and right and 2 at the top and bottom. An icon takes
    // the left edge, centred vertically, and the text is centred in the space from 4 pixels right
    // of the icon.
    QRect content = rect().adjusted(6, 2, -6, -2);
    if (!icon().isNull()) {
        const QSize is = iconSize();
        const QRect iconRect(content.left(), content.center().y() - is.height() / 2, is.width(), is.height());
        icon().paint(&p, iconRect);
        content.setLeft(iconRect.right() + 4);
    }
    p.setPen(TColor::toQColor(textColor));
    p.setFont(font());
    p.drawText(content, Qt::AlignCenter, text());
}

TscGPEdit::TscGPEdit(QWidget* parent, const QString& name) : QLineEdit(parent) {
    setObjectName(name);
}

void TscGPEdit::applyStyle(qint32 color, int cornerRadius, qint32 frameActiveColor, int contentMarginTop) {
    useRoundedStyle(
        this, {TColor::toQColor(color), cornerRadius, TColor::toQColor(frameActiveColor), contentMarginTop});
}

void TscGPEdit::enterEvent(QEnterEvent* event) {
    update();
    QLineEdit::enterEvent(event);
}

void TscGPEdit::leaveEvent(QEvent* event) {
    update();
    QLineEdit::leaveEvent(event);
}

TscGPMemo::TscGPMemo(QWidget* parent, const QString& name) : QPlainTextEdit(parent) {
    setObjectName(name);
}

QString TscGPMemo::Text() const {
    // The raw text keeps every character the bidder typed; only the paragraph and line separators
    // of the document become CR LF.
    QString text = document()->toRawText();
    // For example "a", a paragraph break, "b" becomes "a\r\nb".
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void TscGPMemo::applyStyle(qint32 color, int cornerRadius, qint32 frameActiveColor) {
    // The rounded panel behind the text shows through the viewport; the scroll bars and their corner
    // are shaded on the memo's face colour.
    viewport()->setAutoFillBackground(false);
    // WA_StyledBackground lets the style paint the rounded face on the memo widget itself.
    setAttribute(Qt::WA_StyledBackground);
    QPalette face = palette();
    // Base, Button and Window all take the face colour, so the text area, the scroll bars and
    // their corner match.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        face.setColor(role, TColor::toQColor(color));
    setPalette(face);
    // The memo always uses a top content margin of 0, while the edit takes the margin from its
    // caller.
    useRoundedStyle(this, {TColor::toQColor(color), cornerRadius, TColor::toQColor(frameActiveColor), 0});
}

// Only repaints, so the frame can follow the mouse as it does for the edit.
void TscGPMemo::enterEvent(QEnterEvent* event) {
    update();
    QPlainTextEdit::enterEvent(event);
}

void TscGPMemo::leaveEvent(QEvent* event) {
    update();
    QPlainTextEdit::leaveEvent(event);
}

namespace {

// Gives a scroll bar its fill colour again after every restyle, which resets its palette.
class ScrollBarColor : public QObject {
public:
    ScrollBarColor(QScrollBar* bar, const QColor& color) : QObject(bar), m_color(color) {
        bar->installEventFilter(this);
        apply(bar);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)
            apply(static_cast<QScrollBar*>(watched));
        // The event is never consumed, so the scroll bar still handles it as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    void apply(QScrollBar* bar) const {
        // The palette is set only when the colour differs, which avoids a needless palette change
        // on every repolish.
        if (bar->palette().color(QPalette::Button) == m_color)
            return;
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Button, m_color);
        bar->setPalette(palette);
    }

    QColor m_color;
};

} // namespace

void TscGPMemo::setScrollBarColor(qint32 color) {
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        // Any earlier filter is deleted first, so repeated calls leave one ScrollBarColor per bar.
        // findChild gives null when there is none, and deleting null does nothing.
        delete bar->findChild<ScrollBarColor*>(QString(), Qt::FindDirectChildrenOnly);
        // The filter's parent is the bar, so it is destroyed together with the bar.
        new ScrollBarColor(bar, TColor::toQColor(color));
    }
}

TcxGridDBTableView::TcxGridDBTableView(QWidget* parent, const QString& name) : QTableView(parent) {
    setObjectName(name);
    // Whole rows are selected, one at a time, and no cell can be edited.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
}

void TcxGridDBTableView::applyStyle(qint32 headerColor, qint32 headerTextColor, qint32 selectionColor,
                                    qint32 previewColor) {
    setAlternatingRowColors(true);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The body is white with menu-coloured alternate rows and black selected text; the preview
    // colour is used only for tooltips inside the view.
    setStyleSheet(QStringLiteral("TcxGridDBTableView{background:%1;alternate-background-color:%2;"
                                 "selection-background-color:%3;selection-color:%4;}"
                                 "QHeaderView::section{background:%5;color:%6;border:none;padding:4px;}"
                                 "TcxGridDBTableView QToolTip{background:%7;}")
                      .arg(cssColor(TColor::clWhite), cssColor(TColor::clMenu), cssColor(selectionColor),
                           cssColor(TColor::clBlack), cssColor(headerColor), cssColor(headerTextColor),
                           cssColor(previewColor)));
}

void TcxGridDBTableView::setColumnAutoWidth(bool on) {
    m_autoWidth = on;
    // Interactive mode is set in both cases, so the header never sizes the columns itself; with
    // auto width on, fitColumns sets the widths.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    if (!on)
        return;
    // Design widths are captured only the first time auto width is switched on with a model
    // present. Later calls reuse them, so widths changed in between do not become the new
    // proportions.
    if (m_designWidths.isEmpty() && model()) {
        for (int c = 0; c < model()->columnCount(); ++c)
            m_designWidths.append(columnWidth(c));
    }
    fitColumns();
}

bool TcxGridDBTableView::viewportEvent(QEvent* event) {
    // While auto width is on, every resize of the viewport fits the columns again.
    if (event->type() == QEvent::Resize && m_autoWidth)
        fitColumns();
    return QTableView::viewportEvent(event);
}

void TcxGridDBTableView::fitColumns() {
    if (!model())
        return;
    QList<int> shown;
    int designTotal = 0;
    // Columns beyond the captured design widths are ignored. Each width counts as at least 1, so
    // zero-width columns cannot make the total zero.
    for (int c = 0; c < model()->columnCount() && c < m_designWidths.size(); ++c) {
        if (isColumnHidden(c))
            continue;
        shown.append(c);
        designTotal += qMax(1, m_designWidths.at(c));
    }
    const int available = viewport()->width();
    if (shown.isEmpty() || available <= 0)
        return;
    // Each column's right edge is rounded from the running total, so the columns fill the width
    // exactly without drifting.
    int designSoFar = 0;
    int left = 0;
    for (int c : shown) {
        designSoFar += qMax(1, m_designWidths.at(c));
        // With design widths 100, 100, 100 and 200 pixels available, the right edges are 66, 133
        // and 200, giving widths 66, 67 and 67. The qint64 product cannot overflow.
        const int right = int(qint64(available) * designSoFar / designTotal);
        setColumnWidth(c, right - left);
        left = right;
    }
}

void TcxGridDBTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The placeholder is drawn after the table, 8 pixels from the top of the empty viewport. An
    // empty noDataText turns it off.
    if ((!model() || model()->rowCount() == 0) && !noDataText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, noDataText);
    }
}

TcxGrid::TcxGrid(QWidget* parent, const QString& name) : QFrame(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TcxGrid::setView(TcxGridDBTableView* view) {
    m_view = view;
    // Making the grid the view's parent lets the grid's layout size the view.
    view->setParent(this);
    layout()->addWidget(view);
    // Focusing the grid focuses its view, where the arrow keys move between rows.
    setFocusProxy(view);
}

TcxScrollBox::TcxScrollBox(QWidget* parent, const QString& name) : QScrollArea(parent) {
    setObjectName(name);
    // A resizable widget makes the content widget follow the scroll area's size.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(name + QStringLiteral("_content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch pushes any widgets placed before it to the top of the area.
    layout->addStretch(1);
    setWidget(content);
}
