/*
 * Builds the project-information and bid-opening forms at run time from the open project's
 * template rows. Each build reads its rows for sCurPrjName into DM->qryrun and hands each row to a
 * TemplateRowFactory. The factory stacks the rows above or below the earlier ones, and the build
 * then sets Tab order to match the rows as shown. Call ClearScrollBox before a rebuild so that the
 * old controls and their names are gone.
 */
#include "workspace/templateforms.h"

#include "platform/components.h"
#include "store/datamodule.h"
#include "workspace/fieldtext.h"
#include "workspace/rowfactory.h"

#include <QLayout>
#include <QWidget>

namespace {
// Each form's rows carry their own mark in row.mark, so the factory receives "* " for bid-opening
// rows and two spaces for project-information rows.
const QString bidOpeningMark = QStringLiteral("* ");
const QString projectInfoMark = QStringLiteral("  ");

// Tab walks the inputs in the order their rows stand, top to bottom, whatever order they were
// built in.
void orderTabsAsShown(TcxScrollBox* box) {
    QLayout* rows = box->content()->layout();
    QWidget* previous = nullptr;
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row)
            continue;
        // Widgets without Tab focus are left out of the chain, and inputs in one row follow the
        // row's child order.
        for (QWidget* input : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!(input->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                QWidget::setTabOrder(previous, input);
            previous = input;
        }
    }
}

} // namespace

void ClearScrollBox(TcxScrollBox* box) {
    QWidget* content = box->content();
    // Freed at once, so that their names are free for the next build.
    const QList<QWidget*> controls = content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        delete control;
}

bool CreateKBYLBControls(QWidget* owner, TcxScrollBox* box) {
    // A failed read returns before any row is built, so the box keeps its earlier controls.
    if (!DM->RunSQL(QStringLiteral("select * from tOpenBidSet where PrjName=? order by rowid desc"),
                    {sCurPrjName}))
        return false;
    // Read newest first; each row stacks above the ones before it, so the table shows in template order.
    TemplateRowFactory factory(owner, box, TemplateRowFactory::Placement::Above);
    TQuery& rows = DM->qryrun;
    for (; !rows.eof(); rows.next()) {
        TemplateRow row;
        row.nodeName = rows.asText(QStringLiteral("NodeName"));
        row.caption = rows.asText(QStringLiteral("ControlCaption"));
        row.classString = rows.asText(QStringLiteral("ControlType"));
        row.controlName = rows.asText(QStringLiteral("ControlName"));
        row.dataType = rows.asText(QStringLiteral("DataType"));
        row.mark = bidOpeningMark;
        factory.addRow(row);
    }
    orderTabsAsShown(box);
    return true;
}

// Both directions show the same order. Take rows 1, 2 and 3: ascending reads 1, 2, 3 and places
// each below, while descending reads 3, 2, 1 and places each above. Either way the box shows 1, 2,
// 3.
bool CreateXMXXControls(QWidget* owner, bool ascending, TcxScrollBox* box) {
    const QString sql =
        ascending ? QStringLiteral("select * from tZBSourceInfo where PrjName=? order by rowid asc")
                  : QStringLiteral("select * from tZBSourceInfo where PrjName=? order by rowid desc");
    if (!DM->RunSQL(sql, {sCurPrjName}))
        return false;
    TemplateRowFactory factory(
        owner, box, ascending ? TemplateRowFactory::Placement::Below : TemplateRowFactory::Placement::Above);
    TQuery& rows = DM->qryrun;
    for (; !rows.eof(); rows.next()) {
        TemplateRow row;
        row.nodeName = rows.asText(QStringLiteral("NodeName"));
        row.caption = rows.asText(QStringLiteral("NodeCaption"));
        // A ControlType of 1 gives a memo, and any other value gives a single-line edit.
        row.classString =
            rows.asInteger(QStringLiteral("ControlType")) == 1 ? InputKind::Memo : InputKind::Edit;
        // Project-information inputs are named after their node, and every one holds a string.
        row.controlName = row.nodeName;
        row.dataType = QStringLiteral("string");
        row.mark = projectInfoMark;
        factory.addRow(row);
    }
    orderTabsAsShown(box);
    return true;
}
