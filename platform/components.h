#pragma once

// Qt classes standing in for the designed component kinds. The style pass compares a component's
// exact class name (metaObject()->className()), so each kind is its own class; `Tag` is a member.

#include "platform/tcolor.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableView>

class TPanel : public QFrame {
    Q_OBJECT
public:
    enum Bevel { bvNone, bvLowered, bvRaised };
    explicit TPanel(QWidget* parent = nullptr, const QString& name = {});

    int Tag = 0;
    void setBevelOuter(Bevel bevel);
    Bevel bevelOuter() const { return m_bevel; }
    void setColor(qint32 color);
    qint32 color() const { return m_color; }

protected:
    // A panel without bevel that paints nothing of its own and keeps its parent's colours.
    struct Transparent {};
    TPanel(QWidget* parent, const QString& name, Transparent);

private:
    Bevel m_bevel = bvRaised;
    qint32 m_color = TColor::clBtnFace;
};

// Rounded, custom-painted button whose colours come from its Options.
class TscGPButton : public QAbstractButton {
    Q_OBJECT
public:
    enum ShapeStyleKind { scgpRect, scgpRoundedRect };
    struct OptionsT {
        ShapeStyleKind ShapeStyle = scgpRect;
        qint32 NormalColor = TColor::clBtnFace;
        qint32 FontNormalColor = TColor::clBtnText;
        qint32 HotColor = TColor::clBtnFace;
        qint32 FontHotColor = TColor::clBtnText;
        qint32 FontFocusedColor = TColor::clBtnText;
        int ShapeCornerRadius = 0;
        qint32 ArrowFocusedColor = TColor::clBtnText;
        qint32 DisabledColor = TColor::clBtnFace;
        qint32 FocusedColor = TColor::clBtnFace;
        qint32 PressedColor = TColor::clBtnFace;
        qint32 FrameNormalColor = TColor::clBtnFace;
        qint32 FrameFocusedColor = TColor::clBtnFace;
        qint32 FrameHotColor = TColor::clBtnFace;
        qint32 FramePressedColor = TColor::clBtnFace;
    };

    explicit TscGPButton(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});

    int Tag = 0;
    OptionsT Options;
    bool TransparentBackground = false;

    QSize sizeHint() const override;
    bool isHot() const { return m_hot; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_hot = false;
};

// Rounded one-line edit.
class TscGPEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TscGPEdit(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;
    // Applies the styled look (rounded frame, face colour, accent frame when focused or hot).
    void applyStyle(qint32 color, int cornerRadius, qint32 frameActiveColor, int contentMarginTop);

protected:
    // The frame takes the accent colour while the mouse is over the edit.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Rounded multi-line edit.
class TscGPMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TscGPMemo(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;
    // The memo's whole text as entered, its lines separated by CR LF.
    QString Text() const;
    void applyStyle(qint32 color, int cornerRadius, qint32 frameActiveColor);
    // Fill colour of both scroll bars; it stays through every later style change (the style pass
    // restyles the memo after the form gave it this colour).
    void setScrollBarColor(qint32 color);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Grid view over a read-only model.
class TcxGridDBTableView : public QTableView {
    Q_OBJECT
public:
    explicit TcxGridDBTableView(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;
    // Text shown when the view has no rows.
    QString noDataText = QStringLiteral("<没有可显示的数据>");
    void applyStyle(qint32 headerColor, qint32 headerTextColor, qint32 selectionColor, qint32 previewColor);
    // Column auto width: the shown columns share the view's width in the proportions of the widths
    // they had when it was switched on (their design widths), whatever the view's width.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return m_autoWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fitColumns();

    bool m_autoWidth = false;
    QList<int> m_designWidths;
};

// The grid: a frame holding one table view.
class TcxGrid : public QFrame {
    Q_OBJECT
public:
    explicit TcxGrid(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;
    TcxGridDBTableView* view() const { return m_view; }
    void setView(TcxGridDBTableView* view);

private:
    TcxGridDBTableView* m_view = nullptr;
};

// Scroll box holding a vertical stack of row panels.
class TcxScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TcxScrollBox(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;
    // The widget the rows are placed on.
    QWidget* content() const { return widget(); }
};
