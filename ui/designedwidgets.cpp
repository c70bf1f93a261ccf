/*
 * Factory helpers that create child widgets already set to the shared design: a white window
 * background, a bevel-less white panel, and buttons, labels and edits in the design font of a
 * given pixel height. Each widget is created with the given parent, and placing it is left to the
 * caller.
 */
#include "ui/designedwidgets.h"

#include "platform/components.h"
#include "platform/designfont.h"
#include "platform/tcolor.h"

#include <QLabel>

void paintWhite(QWidget* window) {
    // Without auto-fill the palette's Window colour is not painted, so setting the colour alone
    // would leave the window unchanged.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
}

TPanel* designedPanel(QWidget* parent, const QString& name) {
    auto* panel = new TPanel(parent, name);
    panel->setBevelOuter(TPanel::bvNone);
    panel->setColor(TColor::clWhite);
    return panel;
}

TscGPButton* designedButton(QWidget* parent, const QString& name, const QString& caption, int tag,
                            int fontHeight) {
    auto* button = new TscGPButton(parent, name, caption);
    button->Tag = tag;
    button->setFont(designFont(fontHeight));
    button->setFixedSize(114, 40);
    return button;
}

QLabel* designedLabel(QWidget* parent, const QString& name, const QString& caption, int fontHeight) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(designFont(fontHeight));
    return label;
}

TscGPEdit* designedEdit(QWidget* parent, const QString& name, int fontHeight) {
    auto* edit = new TscGPEdit(parent, name);
    edit->setFont(designFont(fontHeight));
    return edit;
}
