#include "workspace/rowfactory.h"
#include "platform/designfont.h"

#include "platform/components.h"
#include "platform/guarded.h"
#include "platform/raizecontrols.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "workspace/fieldtext.h"
#include "workspace/templateforms.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>

namespace {

constexpr int inputInset = 3;
constexpr int cornerRadius = 5;
constexpr int contentMarginTop = 8;
constexpr qint32 markColor = 0x0000FF;      // red
constexpr qint32 scrollBarColor = 0xFF9933; // light blue
// Fill of edits and memos: the face colour keeps them visible on the white form, also when a form is
// rebuilt after the window's style pass has run.
constexpr qint32 inputFill = TColor::clBtnFace;

const QString floatDataType = QStringLiteral("float");
const QString dateDataType = QStringLiteral("Data");
const QString timeDataType = QStringLiteral("Time");

// Passes the typed characters of a numeric edit through EditOnKeyPress.
class NumericKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && EditOnKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

QStringList comboItems(const QString& controlName) {
    QStringList items;
    DM->qry1.close();
    DM->qry1.open(
        QStringLiteral("select svalue, Iindex from tControldict where controlname=? order by Iindex"),
        {controlName});
    for (; !DM->qry1.eof(); DM->qry1.next())
        items.append(DM->qry1.asText(QStringLiteral("svalue")));
    return items;
}

} // namespace

TemplateRowFactory::TemplateRowFactory(QWidget* owner, TcxScrollBox* box, Placement placement)
    : m_owner(owner), m_box(box), m_placement(placement), m_names(owner) {}

void TemplateRowFactory::addRow(const TemplateRow& row) {
    TPanel* panel = AddRowPanel(row);
    AddMarkLabel(panel, row);
    AddCaptionLabel(panel, row);
    AddInputControl(panel, row);
}

TPanel* TemplateRowFactory::AddRowPanel(const TemplateRow& row) {
    const QString name = QStringLiteral("pnl") + row.nodeName;
    m_names.claim(name);
    QWidget* content = m_box->content();
    auto* panel = new TemplateRowPanel(content, name);
    panel->setFixedHeight(rowHeight);
    auto* rowLayout = new QHBoxLayout(panel);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    auto* boxLayout = static_cast<QBoxLayout*>(content->layout());
    // The layout ends in a stretch; rows stack above it.
    boxLayout->insertWidget(m_placement == Placement::Above ? 0 : boxLayout->count() - 1, panel);
    panel->show();
    return panel;
}

void TemplateRowFactory::AddMarkLabel(TPanel* panel, const TemplateRow& row) {
    auto* label = new TRzLabel(panel);
    label->setTextFormat(Qt::PlainText);
    label->setText(row.mark);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(designFontPoints(12, true));
    // As wide as its text; every row of a form carries the same mark, so it is measured once.
    if (row.mark != m_measuredMark || m_markWidth < 0) {
        m_measuredMark = row.mark;
        m_markWidth = label->fontMetrics().horizontalAdvance(row.mark);
    }
    label->setAutoSize(false);
    label->setFixedWidth(m_markWidth);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TColor::toQColor(markColor));
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    panel->layout()->addWidget(label);
}

void TemplateRowFactory::AddCaptionLabel(TPanel* panel, const TemplateRow& row) {
    const QString name = QStringLiteral("lable") + row.nodeName;
    m_names.claim(name);
    auto* label = new TRzLabel(panel, name);
    // Captions come from the tender: shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(row.caption + QStringLiteral("："));
    label->setFont(designFontPoints(12));
    label->setAutoSize(false);
    label->setFixedWidth(qMax(0, rFileSetInfo.width));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    panel->layout()->addWidget(label);
}

QWidget* TemplateRowFactory::AddInputControl(TPanel* panel, const TemplateRow& row) {
    const QString& kind = row.classString;
    if (kind != InputKind::Edit && kind != InputKind::ComboBox && kind != InputKind::Memo &&
        kind != InputKind::DateTimeEdit)
        return nullptr;
    m_names.claim(row.controlName);

    QWidget* input = nullptr;
    int inset = inputInset;
    if (kind == InputKind::Edit) {
        auto* edit = new TscGPEdit(panel, row.controlName);
        edit->setFont(designFontPoints(12));
        edit->applyStyle(inputFill, cornerRadius, TColor::accent, contentMarginTop);
        if (row.dataType == floatDataType) {
            edit->installEventFilter(new NumericKeyFilter(edit));
            // Composed input would bypass the key filter.
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
        input = edit;
    } else if (kind == InputKind::ComboBox) {
        auto* combo = new TRzComboBox(panel, row.controlName);
        combo->setFont(designFontPoints(14));
        combo->addItems(comboItems(row.controlName));
        combo->setCurrentIndex(-1);
        QPointer<QWidget> owner = m_owner;
        QObject::connect(combo, &QComboBox::activated, combo, guarded([owner, combo] {
                             if (owner)
                                 ComboBox1Select(owner, combo);
                         }));
        inset = 0;
        input = combo;
    } else if (kind == InputKind::Memo) {
        panel->setFixedHeight(memoRowHeight);
        auto* memo = new TscGPMemo(panel, row.controlName);
        memo->setFont(designFontPoints(12));
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // With a horizontal scroll bar, lines run on instead of wrapping.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->applyStyle(inputFill, cornerRadius, TColor::accent);
        memo->setScrollBarColor(scrollBarColor);
        // Tab moves on to the next row, as in every other field.
        memo->setTabChangesFocus(true);
        input = memo;
    } else {
        auto* field = new TRzDateTimeEdit(panel, row.controlName);
        field->setFont(designFontPoints(14));
        field->CaptionAM = QStringLiteral("上午");
        field->CaptionPM = QStringLiteral("下午");
        field->CaptionClear = QStringLiteral("清除");
        field->CaptionSet = QStringLiteral("设置");
        field->CaptionToday = QStringLiteral("今天");
        if (row.dataType == dateDataType)
            field->setEditKind(TRzDateTimeEdit::etDate, QStringLiteral("yyyy年MM月dd日"));
        else if (row.dataType == timeDataType)
            field->setEditKind(TRzDateTimeEdit::etTime, QStringLiteral("HH时mm分"));
        else
            field->setEditKind(TRzDateTimeEdit::etDate, QLocale().dateFormat(QLocale::ShortFormat));
        field->applyCaptions();
        input = field;
    }
    input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The inset frames the input only; the labels are transparent and vertically centred, so the
    // row's top and bottom margins do not move them.
    auto* rowLayout = static_cast<QBoxLayout*>(panel->layout());
    rowLayout->setContentsMargins(0, inset, inset, inset);
    rowLayout->addSpacing(inset);
    rowLayout->addWidget(input, 1);
    return input;
}
