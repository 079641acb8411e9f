#pragma once

class QAction;
class QToolBar;
class QWidget;

// The toolbar of the pickers: "ОК" and "Отмена" (Esc), image above caption, equal widths.
// The actions are owned by `owner`, named actOK and actCancel.
QToolBar* CreateOkCancelBar(QWidget* owner, QAction*& actOK, QAction*& actCancel);
