/*
 * A second QTreeView laid over the left edge of a TVSTree, showing only the grid's fixed columns
 * while the grid is scrolled horizontally. It shares the grid's model, selection model and
 * delegate, so cells and selection match, and mirrors each node's hidden and expanded state from
 * the model's signals. The vertical scroll bars are linked both ways. Horizontal scrolling, header
 * resizes and geometry changes call UpdateLayout, which decides visibility, column widths and
 * placement. The overlay never takes focus or edits; its header clicks and wheel turns go to the
 * grid.
 */
#include "VSTFrozenColumns.h"

#include "VSTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

TVSTFrozenColumns::TVSTFrozenColumns(TVSTree* grid) : QTreeView(grid), m_grid(grid) {
    setObjectName(QStringLiteral("FrozenColumns"));
    setModel(grid->model());
    // With a shared selection model, a row selected in the overlay is the same row selected in the
    // grid.
    setSelectionModel(grid->selectionModel());
    setItemDelegate(grid->itemDelegate());
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(grid->verticalScrollMode());
    setSelectionBehavior(grid->selectionBehavior());
    setSelectionMode(grid->selectionMode());
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    hide();

    TreeModel* model = grid->Model();
    connect(model, &QAbstractItemModel::modelReset, this, &TVSTFrozenColumns::ApplyAllRows);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TVSTFrozenColumns::ApplyAllRows);
    connect(model, &TreeModel::nodeHiddenChanged, this, &TVSTFrozenColumns::ApplyRowState);
    connect(model, &TreeModel::nodeExpandedChanged, this, &TVSTFrozenColumns::ApplyRowState);
    // Expanding or collapsing in the overlay is written to the model's node, so the model holds
    // the state both views follow.
    connect(this, &QTreeView::expanded, this,
            [model](const QModelIndex& index) { model->SetExpanded(model->NodeAt(index), true); });
    connect(this, &QTreeView::collapsed, this,
            [model](const QModelIndex& index) { model->SetExpanded(model->NodeAt(index), false); });

    // Scrolling: the grid leads, a wheel turned over the fixed columns scrolls the grid.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // The two value links form a loop that ends because a scroll bar emits valueChanged only when
    // its value actually changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(), &QScrollBar::setValue);
    // A range change (rows shown, hidden or resized) can clamp the overlay's value, so the grid's
    // value is read again.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value()); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TVSTFrozenColumns::UpdateLayout);
    connect(grid->header(), &QHeaderView::sectionResized, this, &TVSTFrozenColumns::UpdateLayout);
    connect(grid->header(), &QHeaderView::geometriesChanged, this, &TVSTFrozenColumns::UpdateLayout);
    connect(header(), &QHeaderView::sectionClicked, grid->header(), &QHeaderView::sectionClicked);
}

void TVSTFrozenColumns::ApplyRowState(const TreeNode* node) {
    const QModelIndex index = m_grid->Model()->IndexOf(node);
    // A node the model cannot place gives an invalid index and is skipped.
    if (!index.isValid())
        return;
    if (isRowHidden(index.row(), index.parent()) != node->IsHidden())
        setRowHidden(index.row(), index.parent(), node->IsHidden());
    if (isExpanded(index) != node->IsExpanded())
        setExpanded(index, node->IsExpanded());
}

// Every node is visited in model order, hidden ones included, so rows and expansion match after a
// reset or an insert.
void TVSTFrozenColumns::ApplyAllRows() {
    TreeModel* model = m_grid->Model();
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n))
        ApplyRowState(n);
}

void TVSTFrozenColumns::UpdateLayout() {
    const int width = m_grid->FixedColumnsWidth();
    // The overlay is needed only when fixed columns exist, the grid is scrolled right past them,
    // and they fit in the viewport. Fixed width 120 in a 100-pixel viewport hides it.
    const bool wanted = width > 0 && m_grid->horizontalScrollBar()->value() > 0 && width < m_grid->viewport()->width();
    if (!wanted) {
        hide();
        return;
    }
    QHeaderView* mine = header();
    QHeaderView* theirs = m_grid->header();
    mine->setVisible(!theirs->isHidden());
    for (int column = 0; column < m_grid->ColumnCount(); ++column) {
        // A column shows in the overlay only when it is marked coFixed and visible in the grid.
        // Its width copies the grid's section, so the borders line up.
        const bool frozen = m_grid->ColumnOptions(column).testFlag(coFixed) && !m_grid->isColumnHidden(column);
        setColumnHidden(column, !frozen);
        if (frozen)
            mine->resizeSection(column, theirs->sectionSize(column));
    }
    setIndentation(m_grid->indentation());
    setRootIsDecorated(m_grid->rootIsDecorated());
    setUniformRowHeights(m_grid->uniformRowHeights());
    setIconSize(m_grid->iconSize());
    const QRect area = m_grid->viewport()->geometry();
    const int headerHeight = theirs->isHidden() ? 0 : theirs->height();
    // The overlay starts a header's height above the viewport, so its header covers the grid's.
    // Its width is exactly the fixed columns' total.
    setGeometry(area.left(), area.top() - headerHeight, width, area.height() + headerHeight);
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    // On appearing, the row states are copied in full before show(), and raise() puts the overlay
    // above the grid's viewport and header.
    if (isHidden()) {
        ApplyAllRows();
        show();
        raise();
    }
}

// Wheel events go to the grid's viewport, so the grid scrolls and the linked bar moves the overlay
// along.
void TVSTFrozenColumns::wheelEvent(QWheelEvent* event) {
    QApplication::sendEvent(m_grid->viewport(), event);
}
