#pragma once

#include <QString>

#include <functional>

class QAbstractItemView;
class QAction;
class QDialog;
class QLineEdit;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The toolbar of the pickers: "ОК" and "Отмена" (Esc), image above caption, equal widths.
// The actions are owned by `owner`, named actOK and actCancel.
QToolBar* CreateOkCancelBar(QWidget* owner, QAction*& actOK, QAction*& actCancel);

// The search row of a picker, added to `layout`: the label `lbSearch` with `caption` and the field
// `edSearch` (returned); the bar is named tbSearch.
QLineEdit* AddSearchBar(QWidget* owner, QVBoxLayout* layout, const QString& caption, QToolBar** bar = nullptr);

// The column layout of a picker window: no margins or spacing, the toolbar on top.
QVBoxLayout* CreatePickerLayout(QDialog* owner, QAction*& actOK, QAction*& actCancel);

// The commands of the toolbar: OK runs `okExecute` while `okUpdate` allows it, Cancel closes the
// picker with Rejected, and a double click in `chooser` or Enter on its highlighted row presses OK
// (its rule evaluated first, since the click may come before the interface goes idle).
void BindOkCancel(QDialog* owner, QAction* actOK, QAction* actCancel, std::function<void()> okExecute,
                  std::function<bool()> okUpdate, QAbstractItemView* chooser);
