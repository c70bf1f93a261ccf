/*
 * Walks a widget tree and styles each object whose most-derived class name matches one of six
 * component classes exactly. Objects that match none are left unstyled, but their children are
 * still visited. Buttons and grid table views take their look from their Tag and from rUIColors,
 * which is read at the time of the call.
 */
#include "platform/designfont.h"
#include "ui/uicolors.h"

#include "platform/components.h"

#include <QHeaderView>

namespace {

void styleButton(TscGPButton* b) {
    b->Options.ShapeStyle = TscGPButton::scgpRoundedRect;
    // Tags 0 to 2 index the three configured button colour sets. Tag 3 gets the configured radius
    // on a transparent white background. Any other tag keeps its own shape colours.
    if (b->Tag >= 0 && b->Tag <= 2) {
        const auto& c = rUIColors.ButtonTag[b->Tag];
        b->Options.NormalColor = c.defaultcolour;
        b->Options.FontNormalColor = c.defaultFontcolour;
        b->Options.FontFocusedColor = c.defaultFontcolour;
        b->Options.HotColor = c.movecolour;
        b->Options.FontHotColor = c.moveFontcolour;
        b->Options.ShapeCornerRadius = c.ShapeCornerRadius;
    } else if (b->Tag == 3) {
        b->Options.ShapeCornerRadius = rUIColors.ButtonTag3Radius;
        b->Options.NormalColor = TColor::clWhite;
        b->TransparentBackground = true;
    }
    // These are set for every tag after the branch, so the accent colours are never taken from the
    // colour record.
    b->Options.ArrowFocusedColor = TColor::accent;
    b->Options.DisabledColor = TColor::accent;
    b->Options.FocusedColor = TColor::accent;
    b->Options.PressedColor = TColor::accent;
    b->Options.FrameNormalColor = TColor::accent;
    b->Options.FrameFocusedColor = TColor::accent;
    b->Options.FrameHotColor = TColor::accent;
    b->Options.FramePressedColor = TColor::accent;
    b->update();
}

void styleView(TcxGridDBTableView* v) {
    // Tag 0 sizes rows to their contents and tag 1 uses fixed 40-pixel rows. Other tags change
    // neither rows nor column widths but still get the colours.
    if (v->Tag == 0) {
        v->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        v->setColumnAutoWidth(true);
    } else if (v->Tag == 1) {
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(40);
        v->setColumnAutoWidth(true);
    }
    v->applyStyle(rUIColors.HeaderColor, rUIColors.HeaderTextColor, rUIColors.SelectionColor, TColor::accent);
}

} // namespace

void SetComponentStyle(QObject* component) {
    if (!component)
        return;
    // className gives the most-derived class, so a subclass of a listed class matches none of the
    // branches.
    const QByteArray cls = component->metaObject()->className();
    if (cls == "TPanel") {
        auto* p = static_cast<TPanel*>(component);
        p->setBevelOuter(TPanel::bvNone);
        p->setColor(TColor::clWhite);
    } else if (cls == "TscGPButton") {
        styleButton(static_cast<TscGPButton*>(component));
    } else if (cls == "TscGPEdit") {
        auto* e = static_cast<TscGPEdit*>(component);
        e->setFixedHeight(40);
        e->setFont(designFontPoints(12));
        e->applyStyle(TColor::clBtnFace, 5, TColor::accent, 8);
    } else if (cls == "TscGPMemo") {
        auto* m = static_cast<TscGPMemo*>(component);
        m->setFont(designFontPoints(10));
        m->applyStyle(TColor::clBtnFace, 5, TColor::accent);
    } else if (cls == "TcxGrid") {
        auto* g = static_cast<TcxGrid*>(component);
        g->setFont(designFontPoints(12));
        g->setFrameShape(QFrame::NoFrame);
    } else if (cls == "TcxGridDBTableView") {
        styleView(static_cast<TcxGridDBTableView*>(component));
    }
    // The child list is taken once before recursing. Each child and all its descendants are styled
    // before the next sibling.
    const QObjectList owned = component->children();
    const qsizetype count = owned.size();
    for (qsizetype i = 0; i < count; ++i)
        SetComponentStyle(owned.at(i));
}
