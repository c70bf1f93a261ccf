#pragma once

// The row factory of the template forms: one row panel per template row, holding the mark, the
// caption and the input chosen by the row's class string.

#include "workspace/componentlookup.h"

#include "platform/components.h"

#include <QString>

class QWidget;
class TcxScrollBox;

// The panel of one template row: transparent on the form's background, without colours of its own
// for its inputs to inherit. A class of its own, so that the window's style pass (which styles panels
// by exact class name) leaves it so.
class TemplateRowPanel : public TPanel {
    Q_OBJECT
public:
    TemplateRowPanel(QWidget* parent, const QString& name) : TPanel(parent, name, Transparent{}) {}
};

// What a builder reads from one template row.
struct TemplateRow {
    QString nodeName;
    QString caption;
    QString classString;
    QString controlName;
    QString dataType;
    QString mark;
};

class TemplateRowFactory {
public:
    // Where each new row panel goes: below the rows built before it, or above them.
    enum class Placement { Below, Above };

    TemplateRowFactory(QWidget* owner, TcxScrollBox* box, Placement placement);

    // The four steps, in this order, for one row. Each throws AppError when the component's name
    // is taken below the owner or invalid; what was built before stays.
    void addRow(const TemplateRow& row);

    TPanel* AddRowPanel(const TemplateRow& row);
    void AddMarkLabel(TPanel* panel, const TemplateRow& row);
    void AddCaptionLabel(TPanel* panel, const TemplateRow& row);
    // Creates nothing for a class string that names no input kind; returns the input or null.
    QWidget* AddInputControl(TPanel* panel, const TemplateRow& row);

    static constexpr int rowHeight = 45;
    static constexpr int memoRowHeight = 115;

private:
    QWidget* m_owner;
    TcxScrollBox* m_box;
    Placement m_placement;
    ComponentNames m_names;
    QString m_measuredMark;
    int m_markWidth = -1;
};
