#pragma once

#include "VSTree.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPainter;

// Helpers the tree-grid windows share.

// Appends a column: width, caption, minimum width, options (VSTColumnOptions or
// VSTFixedColumnOptions, with coAllowClick for sortable columns and without coVisible for hidden
// ones) and alignment of its cells. Returns the column's index.
int AddVSTColumn(TVSTree* tree, int width, const QString& caption, int minWidth, TVSTColumnOptions options,
                 Qt::Alignment alignment);

// Sorting on a header click (connect TVSTree::headerClicked to it): only the left button sorts; a
// new column sorts ascending, the sorted column reverses its direction; the first selected row is
// scrolled into view afterwards.
void VSTHeaderClickSort(TVSTree* tree, int column, Qt::MouseButton button);

// Unselects every row.
void VSTClearSelection(TVSTree* tree);

// Brings a focused cell into view and opens its editor: a visible column that is cut by the right
// edge, lies beyond it or starts under the fixed columns is scrolled into view; then, when a row is
// given and the column is not the first, the focused column of that row is edited.
void VSTFocusEdit(TVSTree* tree, TreeNode* node, int column);

// The in-place editing of a register grid: the cells that `editable` accepts are marked with
// bottom dots, and a cell that gets the focus opens its editor (VSTFocusEdit).
void VSTEditableCells(TVSTree* tree, std::function<bool(const TreeNode&, int)> editable);

// The context menu of a grid: a menu named `name` with `actions` (nullptr: a separator), shown where
// the grid is right-clicked after the commands' enabling rules have been evaluated.
QMenu* VSTContextMenu(TVSTree* tree, const QString& name, const QList<QAction*>& actions);

// Solid line in the button-shadow colour along the top of a cell, one pixel past its right edge.
void DrawTopLine(QPainter* painter, const QRect& rect);
