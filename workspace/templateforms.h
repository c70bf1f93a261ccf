#pragma once

// The two forms of the main window that are built at run time from the open project's template
// rows (project information, bid-opening table), their values and field rules. Every component is
// owned by `owner` (the main window) and found there by name.

#include <QString>

class QWidget;
class QComboBox;
class QKeyEvent;
class TcxScrollBox;

// Building and tearing down. A build is false when its template rows could not be read (the box
// then stays as it was); a name already taken raises AppError, and the rows built before it stay.
void ClearScrollBox(TcxScrollBox* box);
[[nodiscard]] bool CreateXMXXControls(QWidget* owner, bool ascending, TcxScrollBox* box);
[[nodiscard]] bool CreateKBYLBControls(QWidget* owner, TcxScrollBox* box);

// Values and rules. A load is false (and logged) when the stored values could not be read: its
// fields then hold nothing of the project and must not be saved.
[[nodiscard]] bool LoadZBSourceInfo(QWidget* owner);
[[nodiscard]] bool LoadKBYLB(QWidget* owner);
// Stores the bid-opening fields' texts; false (logged, nothing stored) when the read of the rows, an
// update or the commit failed.
[[nodiscard]] bool SaveKBYLB(QWidget* owner);
// Replaces the open project's saved project information by the fields' texts; false when an insert
// failed (the project's earlier rows are then kept).
[[nodiscard]] bool SavePrjSourceInfo(QWidget* owner);
// SavePrjSourceInfo followed by its report to the user ("保存" of the project-information section).
void SavePrjSourceInfoAndReport(QWidget* owner);

// Field rules, bound to the inputs by the row factory; the main window's handlers of the same names
// call them.
void ComboBox1Select(QWidget* owner, QComboBox* sender);
// Key filter of numeric edits: backspace, "." and digits pass; returns true when the key is dropped.
bool EditOnKeyPress(QKeyEvent* key);
