/*
 * Implements ReviewItems on the data module. One query merges a project's preliminary
 * (tPassReview) and scoring (tScoringReview) rows into a table with the fields type, Element and
 * Location. The jump helpers split a Location at commas and step through its pages in a JumpState
 * whose members refer to the calling window's fields. findItem looks an item up in the preliminary
 * table, then the scoring one, and setLocation updates Location in the table where it was found.
 */
#include "workspace/reviewitems.h"

#include "adapters/apperror.h"
#include "adapters/memtable.h"
#include "adapters/texttrim.h"
#include "platform/spdocument.h"
#include "store/datamodule.h"

#include <QAbstractItemView>

namespace ReviewItems {

namespace {

// Both placeholders take the project name; the aliases give both halves the same field names.
const QString kListSql =
    QStringLiteral("select psType as type,psElement as Element,Location from tPassReview where prjname=? "
                   "UNION ALL  select pftype as type,pfElement as Element,Location from tScoringReview "
                   "where prjname=?");

// Entries are trimmed and read as base-10 integers: " 12 " gives 12, while "12a" or an empty
// entry, as between the commas of "3,,7", raises AppError naming it.
int pageNumber(const QString& entry) {
    bool ok = false;
    const int page = entry.trimmed().toInt(&ok, 10);
    if (!ok)
        throw AppError(QStringLiteral("'") + entry + QStringLiteral("' 不是有效的整数"));
    return page;
}

} // namespace

void loadList(TMemTableEh* table, const QString& project) {
    TQuery& query = DM->qry1;
    query.close();
    query.open(kListSql, {project, project});
    copyRows(query, *table);
}

int selectedRow(const QAbstractItemView* view, const TMemTableEh* table) {
    if (table->RecordCount() == 0)
        return -1;
    const QModelIndex current = view->currentIndex();
    // A current row beyond the table, as after a reload to fewer rows, falls back to the first
    // row.
    return current.isValid() && current.row() < table->RecordCount() ? current.row() : 0;
}

void selectFirstRow(QAbstractItemView* view, const TMemTableEh* table) {
    if (table->RecordCount() == 0)
        return;
    view->setCurrentIndex(table->index(0, 0));
    view->selectionModel()->select(table->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Example: "3,7," gives "3" and "7", ",5" gives "" and "5", and an empty text gives one empty
// entry.
QStringList splitPages(const QString& location) {
    QStringList pages;
    QString rest = location;
    if (!rest.contains(QLatin1Char(','))) {
        pages.append(rest);
        return pages;
    }
    for (qsizetype comma = rest.indexOf(QLatin1Char(',')); comma >= 0;
         comma = rest.indexOf(QLatin1Char(','))) {
        pages.append(rest.left(comma));
        rest = rest.mid(comma + 1);
    }
    if (!rest.isEmpty())
        pages.append(rest);
    return pages;
}

void forget(JumpState state) {
    // TZIndex is left as is: with YMList empty, nextJumpPage starts again at 0.
    state.sTZTJ.clear();
    state.YMList.clear();
}

int nextJumpPage(JumpState state, const QString& element, const QString& location) {
    // An item counts as remembered only while its pages are held, so an empty element text never
    // continues a cycle that a list load ended.
    if (!state.YMList.isEmpty() && state.sTZTJ == element) {
        // With two pages, index 1 wraps to 0.
        state.TZIndex = state.TZIndex + 1 >= state.YMList.size() ? 0 : state.TZIndex + 1;
    } else {
        state.sTZTJ = element;
        state.TZIndex = 0;
        state.YMList = splitPages(location);
    }
    return pageNumber(state.YMList.at(state.TZIndex));
}

LookupResult<Table> findItem(const QString& element, const QString& type, const QString& project) {
    LookupResult<Table> item{Lookup::Failed, Table::Pass, {}};
    item.result =
        DM->findRow(QStringLiteral("select * from tPassReview where psElement=? and psType=? and PrjName=?"),
                    {element, type, project}, &item.failure);
    // Found or Failed from the preliminary table stops here, so a read failure there is not hidden
    // by the scoring lookup.
    if (item.result != Lookup::Absent)
        return item;
    item.value = Table::Scoring;
    item.result = DM->findRow(
        QStringLiteral("select * from tScoringReview where pfType=? and pfElement=? and PrjName=?"),
        {type, element, project}, &item.failure);
    return item;
}

void reloadList(TMemTableEh* table, QAbstractItemView* view, const QString& project, JumpState state) {
    loadList(table, project);
    selectFirstRow(view, table);
    // Cleared after the refill, so the next jump on any item starts at its first page.
    forget(state);
}

void jumpSelected(const QAbstractItemView* view, const TMemTableEh* table, ISPDocument* doc,
                  JumpState state) {
    const int row = selectedRow(view, table);
    if (row < 0)
        return;
    const QString location = table->text(row, QStringLiteral("Location"));
    // An unlinked item leaves both the document and the jump state untouched.
    if (!isLinked(location) || !doc)
        return;
    doc->GoToPage(nextJumpPage(state, table->text(row, QStringLiteral("Element")), location));
}

bool isLinked(const QString& location) {
    return !trimBlanksAndControls(location).isEmpty();
}

Lookup setLocation(const QString& element, const QString& type, const QString& project,
                   const QString& location) {
    const LookupResult<Table> item = findItem(element, type, project);
    if (item.result != Lookup::Found)
        return item.result;
    bool stored = false;
    if (item.value == Table::Pass)
        stored = DM->ExcSQL(
            QStringLiteral("update tPassReview set Location=? where psElement=? and psType=? and PrjName=?"),
            {location, element, type, project});
    else
        stored = DM->ExcSQL(
            QStringLiteral(
                "update tScoringReview set Location=? where pfElement=? and pfType=? and PrjName=?"),
            {location, element, type, project});
    // ExcSQL returning false, after a lookup that found the item, is reported as Failed.
    return stored ? Lookup::Found : Lookup::Failed;
}

} // namespace ReviewItems
