#pragma once

#include <QLabel>

// A one-line label that never asks for the width of its text: a text too long for the label is
// elided at the right, and the full text is the label's tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr, const QString& name = {});

    // Sets the text (text() keeps it whole) and the tooltip.
    void setText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
