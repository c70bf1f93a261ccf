#pragma once

// The two forms of the main window that are built at run time from the open project's template
// rows (project information, bid-opening table), their values and field rules. Every component is
// owned by `owner` (the main window) and found there by name.

#include <QString>

class QWidget;
class QComboBox;
class QKeyEvent;
class TcxScrollBox;

// Building and tearing down.
void ClearScrollBox(TcxScrollBox* box);
void CreateXMXXControls(QWidget* owner, bool ascending, TcxScrollBox* box);
void CreateKBYLBControls(QWidget* owner, TcxScrollBox* box);

// Values and rules.
void LoadZBSourceInfo(QWidget* owner);
void LoadKBYLB(QWidget* owner);
// Stores the bid-opening fields' texts; false (logged, nothing stored) when the save could not be
// committed.
bool SaveKBYLB(QWidget* owner);
// Replaces the open project's saved project information by the fields' texts; false when an insert
// failed (the project's earlier rows are then kept).
bool SavePrjSourceInfo(QWidget* owner);
// SavePrjSourceInfo followed by its report to the user ("保存" of the project-information section).
void SavePrjSourceInfoAndReport(QWidget* owner);

// Field rules, bound to the inputs by the row factory; the main window's handlers of the same names
// call them.
void ComboBox1Select(QWidget* owner, QComboBox* sender);
// Key filter of numeric edits: backspace, "." and digits pass; returns true when the key is dropped.
bool EditOnKeyPress(QKeyEvent* key);
