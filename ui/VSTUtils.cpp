/*
 * Helpers that wire shared grid behaviour onto a TVSTree through its public calls, signals and
 * callback fields. VSTEditableCells sets the editability callback and a paint hook from one
 * predicate, and routes the tree's focusChanged signal to VSTFocusEdit, which scrolls the cell
 * into view and opens its editor. VSTHeaderClickSort is meant as the receiver of headerClicked.
 * VSTContextMenu evaluates the command rules again before each popup, so the actions' states are
 * current when the menu shows.
 */
#include "VSTUtils.h"

#include "CommandRules.h"
#include "VSTEditors.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

int AddVSTColumn(TVSTree* tree, int width, const QString& caption, int minWidth, TVSTColumnOptions options,
                 Qt::Alignment alignment) {
    return tree->AddColumn(width, caption, minWidth, options, alignment);
}

void VSTHeaderClickSort(TVSTree* tree, int column, Qt::MouseButton button) {
    if (button != Qt::LeftButton || column < 0 || column >= tree->ColumnCount())
        return;
    Qt::SortOrder direction = Qt::AscendingOrder;
    // Re-clicking the sorted column flips its direction; any other column starts ascending.
    // Example: sorted ascending on column 2, a click on 2 gives descending, and a click on 3 gives
    // ascending.
    if (column == tree->SortColumn())
        direction = tree->SortDirection() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    tree->SortTree(column, direction);
    // Sorting moves rows, so the selected row is brought back into view.
    if (TreeNode* selected = tree->GetFirstSelected())
        tree->ScrollIntoView(selected);
}

void VSTClearSelection(TVSTree* tree) {
    if (tree->Model()->RootNodeCount() > 0)
        tree->ClearSelected();
}

void VSTEditableCells(TVSTree* tree, std::function<bool(const TreeNode&, int)> editable) {
    tree->OnIsEditableCell = editable;
    // The paint hook holds its own copy of the predicate, so it does not depend on the argument's
    // lifetime.
    tree->OnAfterCellPaint = [editable](QPainter* painter, const TreeNode& n, int column, const QRect& rect) {
        if (editable(n, column))
            DrawBottomDots(painter, rect);
    };
    // The tree is the connection's context, so the connection ends when the tree is destroyed.
    QObject::connect(tree, &TVSTree::focusChanged, tree,
                     [tree](TreeNode* node, int column) { VSTFocusEdit(tree, node, column); });
}

QMenu* VSTContextMenu(TVSTree* tree, const QString& name, const QList<QAction*>& actions) {
    // The menu is a child of the tree and is deleted with it.
    auto* menu = new QMenu(tree);
    menu->setObjectName(name);
    for (QAction* action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested gives a position in viewport coordinates for a scroll area, hence
    // the mapping through viewport().
    QObject::connect(tree, &QWidget::customContextMenuRequested, menu, [tree, menu](const QPoint& at) {
        CommandRules::instance().evaluate();
        menu->popup(tree->viewport()->mapToGlobal(at));
    });
    return menu;
}

void VSTFocusEdit(TVSTree* tree, TreeNode* node, int column) {
    if (!tree->IsColumnVisible(column))
        return;
    const QHeaderView* header = tree->header();
    const int left = header->sectionViewportPosition(column);
    const int right = left + header->sectionSize(column);
    const int clientWidth = tree->viewport()->width();
    const bool scrolling = !tree->ColumnOptions(column).testFlag(coFixed);
    // Example: viewport 500 wide with 120 of fixed columns; a scrolling column at left 80 and
    // width 100 starts under the fixed area, so the bar moves to its position minus 120.
    if (right > clientWidth || left >= clientWidth || (scrolling && left < tree->FixedColumnsWidth())) {
        // Horizontally: the column's start at the left edge of the scrolling area, or its end at the
        // right edge when it lies to the right.
        QScrollBar* bar = tree->horizontalScrollBar();
        const int position = header->sectionPosition(column);
        // A column wider than the viewport is left-aligned instead. Example: position 900, size
        // 200, client 500 gives a value of 600, so the column ends at the right edge.
        if (right > clientWidth && header->sectionSize(column) <= clientWidth)
            bar->setValue(position + header->sectionSize(column) - clientWidth);
        else
            bar->setValue(position - (scrolling ? tree->FixedColumnsWidth() : 0));
        if (node)
            tree->ScrollIntoView(node);
    }
    if (node && column > 0) {
        const int focused = tree->FocusedColumn();
        // The editor opens in the tree's current column when there is one, otherwise in the given
        // column.
        tree->EditNode(node, focused >= 0 ? focused : column);
    }
}

void DrawTopLine(QPainter* painter, const QRect& rect) {
    // save and restore keep the caller's pen unchanged.
    painter->save();
    painter->setPen(QPalette().color(QPalette::Dark));
    painter->drawLine(rect.left(), rect.top(), rect.right() + 1, rect.top());
    painter->restore();
}
