#pragma once

#include <QString>

class QLabel;
class QWidget;
class TPanel;
class TscGPButton;
class TscGPEdit;

// The designed widgets every window is built of, in the design font (pixel height). Position and a
// size other than the stated one are the window's own.

// A window painted white behind its widgets.
void paintWhite(QWidget* window);
// A white panel without bevel.
TPanel* designedPanel(QWidget* parent, const QString& name);
// A button of the standard 114 x 40 (fixed) with its Tag.
TscGPButton* designedButton(QWidget* parent, const QString& name, const QString& caption, int tag = 0,
                            int fontHeight = 16);
QLabel* designedLabel(QWidget* parent, const QString& name, const QString& caption, int fontHeight = 16);
TscGPEdit* designedEdit(QWidget* parent, const QString& name, int fontHeight = 16);
