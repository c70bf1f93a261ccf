// The main window's review-item list and its page links.

#include "adapters/memtable.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "store/datamodule.h"
#include "workspace/frmmain.h"
#include "workspace/reviewitems.h"

// The list is reloaded for the current project; the three members are passed together as one
// group.
void TfrmMain::LoadSigList() {
    ReviewItems::reloadList(MemTableEhTBSig, cxgrdbtblvwGrid1DBTableView1, sCurPrjName,
                            {sTZTJ, YMList, TZIndex});
}

void TfrmMain::btn6Click() {
    cxgrdbtblvwGrid1DBTableView1DblClick();
    cxGrid2->setFocus();
}

// The jump itself; the button adds only the focus.
void TfrmMain::cxgrdbtblvwGrid1DBTableView1DblClick() {
    ReviewItems::jumpSelected(cxgrdbtblvwGrid1DBTableView1, MemTableEhTBSig, SPApplication2->ActiveDocument(),
                              {sTZTJ, YMList, TZIndex});
}

// With no selected row, only the grid's focus changes. With no active document or no current page,
// the method returns before touching the focus.
void TfrmMain::btn8Click() {
    const int row = ReviewItems::selectedRow(cxgrdbtblvwGrid1DBTableView1, MemTableEhTBSig);
    if (row < 0) {
        cxGrid2->setFocus();
        return;
    }
    ISPDocument* doc = SPApplication2->ActiveDocument();
    if (!doc)
        return;
    const int page = doc->CurrentPage();
    if (page <= 0)
        return;
    // The page is stored as its decimal text, so page 12 links as "12".
    const QString location = QString::number(page);
    const Lookup item =
        ReviewItems::setLocation(MemTableEhTBSig->text(row, QStringLiteral("Element")),
                                 MemTableEhTBSig->text(row, QStringLiteral("type")), sCurPrjName, location);
    // The row's Location changes only when the store reports Found. Failed shows a message, and
    // any other result leaves the row as it was.
    if (item == Lookup::Found) {
        MemTableEhTBSig->setValue(row, QStringLiteral("Location"), location);
        ReviewItems::forget({sTZTJ, YMList, TZIndex});
    } else if (item == Lookup::Failed) {
        showInfo(this, ReviewItems::kLinkFailed);
    }
    cxGrid2->setFocus();
}

// Unlinking applies only to a selected row whose Location counts as linked, and only after
// confirmation; the default answer is Cancel.
void TfrmMain::btn7Click() {
    const int row = ReviewItems::selectedRow(cxgrdbtblvwGrid1DBTableView1, MemTableEhTBSig);
    if (row < 0 || !ReviewItems::isLinked(MemTableEhTBSig->text(row, QStringLiteral("Location"))))
        return;
    if (!confirmOkCancel(this, QStringLiteral("确定要取消关联吗？"), MsgResult::Cancel))
        return;
    const Lookup item =
        ReviewItems::setLocation(MemTableEhTBSig->text(row, QStringLiteral("Element")),
                                 MemTableEhTBSig->text(row, QStringLiteral("type")), sCurPrjName, QString());
    if (item == Lookup::Found) {
        // On Found, the row's Location is cleared to empty text, and the same group as in
        // btn8Click is passed to forget.
        MemTableEhTBSig->setValue(row, QStringLiteral("Location"), QString());
        ReviewItems::forget({sTZTJ, YMList, TZIndex});
    } else if (item == Lookup::Failed) {
        showInfo(this, ReviewItems::kUnlinkFailed);
    }
    cxGrid2->setFocus();
}
