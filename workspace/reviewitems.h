#pragma once

// The review items of the open project (preliminary and scoring items) and the pages of the bid PDF
// they are linked to: the list shared by the main window and the seal-and-link dialog, the page
// cycle of their jumps, and the lookup and update of one item's link.

#include "store/lookup.h"

#include <QString>
#include <QStringList>

class ISPDocument;
class QAbstractItemView;
class TMemTableEh;

namespace ReviewItems {

// Fills the table (fields type, Element, Location) with the project's items: preliminary items
// first, then scoring items, each in stored order. Reads through DM->qry1; a failing query raises.
void loadList(TMemTableEh* table, const QString& project);

// The row the view has selected; the first row when none is; -1 when the table is empty.
int selectedRow(const QAbstractItemView* view, const TMemTableEh* table);
// Selects the first row (nothing when the table is empty).
void selectFirstRow(QAbstractItemView* view, const TMemTableEh* table);

// The page entries of a stored Location text, in its order: the text before each comma (also an
// empty one), then the rest when it is not empty; a text without comma is the only entry.
QStringList splitPages(const QString& location);

// The jump state of a window: the item last jumped to, its pages and the position last visited.
struct JumpState {
    QString& sTZTJ;
    QStringList& YMList;
    int& TZIndex;
};

// No item is remembered any more: the next jump starts at the first page of its item.
void forget(JumpState state);

// The page of the next jump on an item with this Element and Location: the next page of the
// remembered item (after the last comes the first again), or the first page of a new one, which
// becomes the remembered item. An entry that is no decimal integer raises AppError; the state keeps
// what was already set.
int nextJumpPage(JumpState state, const QString& element, const QString& location);

// Refills a window's list: loadList, the first row selected, and no item remembered any more.
void reloadList(TMemTableEh* table, QAbstractItemView* view, const QString& project, JumpState state);

// Jumps the document to the next page (nextJumpPage) of the item selected in the view; nothing when
// no item is selected, it is not linked or no document is open.
void jumpSelected(const QAbstractItemView* view, const TMemTableEh* table, ISPDocument* doc, JumpState state);

// An item is linked when its Location holds more than blanks and control characters.
bool isLinked(const QString& location);

// Which table holds an item, found by its type and element text within the project. An item in both
// tables is the preliminary one. Failed when a lookup could not be read (logged by the data module):
// that is never "no such item".
enum class Table { Pass, Scoring };
[[nodiscard]] LookupResult<Table> findItem(const QString& element, const QString& type,
                                           const QString& project);

// Sets the Location of every row of the item's table that matches element, type and project.
// Element and type are the texts as stored, as the list shows them: blanks, line breaks or other
// spaces around them are part of the item's texts and are matched as they are. Found when the item's
// rows hold the new Location; Absent when there is no such item, Failed when the lookup or the update
// failed (logged): both change nothing.
[[nodiscard]] Lookup setLocation(const QString& element, const QString& type, const QString& project,
                                 const QString& location);

// What the bidder is told when a link or an unlink could not be stored.
inline const QString kLinkFailed = QStringLiteral("评审项关联失败，请稍后重试");
inline const QString kUnlinkFailed = QStringLiteral("评审项取消关联失败，请稍后重试");

} // namespace ReviewItems
