/*
 * TVSTree is a QTreeView over a TreeModel of TreeNode objects, with a node-based API for focus,
 * selection, visible-row navigation and in-place editing layered on model indexes. Per-column
 * options and widths live in m_columns. FitColumns runs at most once per event-loop turn: it
 * widens columns to their captions and then shares any spare width by measured cell content. Model
 * signals keep the view's hidden and expanded rows in step with the nodes, and save and restore
 * selection and focus around resets. Edits go through m_editor. EndEditNode commits and
 * CancelEditNode reverts, and m_closingEditor stops either from re-entering.
 */
#include "VSTree.h"

#include "CommandDispatcher.h"
#include "VSTEditDelegate.h"
#include "VSTEditors.h"
#include "VSTFrozenColumns.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>

#include <utility>

// The model is optional; a null model makes the tree create its own.
TVSTree::TVSTree(QWidget* parent, TreeModel* model)
    : QTreeView(parent), m_model(model ? model : new TreeModel(this)),
      m_delegate(new TVSTEditDelegate(this)) {
    // The tree becomes the model's parent whether the model was passed in or created, so the model
    // is destroyed with the tree.
    m_model->setParent(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The user starts editing with the edit key or a double click; EditNode opens editors itself
    // with AllEditTriggers.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    // The filter feeds eventFilter with caption tooltips and the header press and release
    // tracking.
    header()->viewport()->installEventFilter(this);
    // The cells' widths are measured on the rows in view: a long grid opens as fast as a short one.
    header()->setResizeContentsPrecision(0);
    // Tab reaches keyPressEvent, which moves between editable cells (and lets the focus go on
    // when there are none).
    setTabKeyNavigation(true);

    connect(m_model, &TreeModel::nodeHiddenChanged, this, [this](TreeNode* node) { ApplyRowState(node); });
    connect(m_model, &TreeModel::nodeExpandedChanged, this, [this](TreeNode* node) { ApplyRowState(node); });
    // Inserted rows, and every row beneath them, take the hidden and expanded state stored in
    // their nodes.
    connect(
        m_model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex& parent, int first, int last) { ApplyRowStateBelow(parent, first, last); });
    // Selection and focus are saved before a reset and restored after it as node pointers, because
    // model indexes do not survive a reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TVSTree::SaveViewState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TVSTree::RestoreViewState);
    // Expanding or collapsing in the view is written back to the node, so the node stays the
    // record that ApplyRowState copies from.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { m_model->SetExpanded(m_model->NodeAt(index), true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_model->SetExpanded(m_model->NodeAt(index), false); });
    // Only coAllowClick columns report left clicks here; other buttons are reported from
    // eventFilter.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (ColumnOptions(column).testFlag(coAllowClick))
            emit headerClicked(column, Qt::LeftButton);
    });
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        const int minWidth = ColumnMinWidth(column);
        // Shrinking below the minimum is undone. The resize re-enters this handler with the
        // minimum width, and that second call does the bookkeeping. Example: minimum 40, dragged
        // to 25, restored to 40.
        if (size < minWidth && !isColumnHidden(column)) {
            header()->resizeSection(column, minWidth);
            return;
        }
        // Widths applied by FitColumns (m_fitting) are not recorded, so a fit never becomes the
        // new base it grows from.
        if (m_fitting || column < 0 || column >= static_cast<int>(m_columns.size()) || size <= 0)
            return;
        // A width set by the user's drag stays; one the window sets is its new least width.
        ColumnInfo& info = m_columns[static_cast<size_t>(column)];
        // m_headerMouseDown is set from the header's mouse events in eventFilter, which tells the
        // user's drag apart from a programmatic resize.
        if (m_headerMouseDown)
            info.userSized = true;
        else
            info.baseWidth = size;
    });
    // The cells are measured again when rows come or go; a resize only shares the room anew.
    const auto rowsChanged = [this] {
        // An empty cache makes CellsWidth measure again on the next fit.
        m_cellWidths.clear();
        ScheduleFit();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
}

TVSTree::~TVSTree() {
    // The model goes with the tree; the active editor must not outlive the rows it points at.
    if (m_editor)
        m_editor.reset();
}

// --- Columns ------------------------------------------------------------------------------------

int TVSTree::AddColumn(int width, const QString& caption, int minWidth, TVSTColumnOptions options,
                       Qt::Alignment alignment) {
    // The width is raised to the minimum: AddColumn(30, caption, 50, ...) records and shows 50.
    m_columns.push_back({options, minWidth, std::max(width, minWidth), false});
    // m_columns and the model both append, so a column's index is the same in both.
    const int column = m_model->AddColumn(caption, alignment);
    header()->setSectionResizeMode(column, options.testFlag(coResizable) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
    header()->resizeSection(column, std::max(width, minWidth));
    setColumnHidden(column, !options.testFlag(coVisible));
    m_cellWidths.clear();
    ScheduleFit();
    // The TVSTFrozenColumns helper is created once, on the first column that has coFixed.
    if (options.testFlag(coFixed) && !m_frozen)
        m_frozen = new TVSTFrozenColumns(this);
    return column;
}

TVSTColumnOptions TVSTree::ColumnOptions(int column) const {
    // Out-of-range columns, including -1, yield empty options, so callers need not check first.
    return column >= 0 && column < static_cast<int>(m_columns.size())
               ? m_columns[static_cast<size_t>(column)].options
               : TVSTColumnOptions();
}

int TVSTree::ColumnMinWidth(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size())
               ? m_columns[static_cast<size_t>(column)].minWidth
               : 0;
}

bool TVSTree::IsColumnVisible(int column) const {
    return column >= 0 && column < ColumnCount() && !isColumnHidden(column);
}

// Walks the header's visual order, skips hidden columns and returns a logical index, or -1 at
// either end. Example: visual order 0,1,2,3 with 2 hidden; from 1 with step +1 the result is 3.
int TVSTree::NeighbourColumn(int column, int step) const {
    if (column < 0 || column >= ColumnCount())
        return -1;
    for (int visual = header()->visualIndex(column) + step; visual >= 0 && visual < ColumnCount();
         visual += step) {
        const int logical = header()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return -1;
}

int TVSTree::FirstVisibleColumn() const {
    for (int visual = 0; visual < ColumnCount(); ++visual) {
        if (!isColumnHidden(header()->logicalIndex(visual)))
            return header()->logicalIndex(visual);
    }
    return -1;
}

int TVSTree::LastVisibleColumn() const {
    for (int visual = ColumnCount() - 1; visual >= 0; --visual) {
        if (!isColumnHidden(header()->logicalIndex(visual)))
            return header()->logicalIndex(visual);
    }
    return -1;
}

// The summed widths of visible coFixed columns. VSTFocusEdit treats this as the start of the
// scrolling area.
int TVSTree::FixedColumnsWidth() const {
    int width = 0;
    for (int column = 0; column < ColumnCount(); ++column) {
        if (ColumnOptions(column).testFlag(coFixed) && !isColumnHidden(column))
            width += header()->sectionSize(column);
    }
    return width;
}

// Caption text width plus the header margin on both sides and 4 pixels. The sorted column also
// gets room for the sort mark and one more margin. An empty caption needs 0.
int TVSTree::CaptionWidth(int column) const {
    const QString caption = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (caption.isEmpty())
        return 0;
    QStyleOptionHeader option;
    option.initFrom(header());
    option.text = caption;
    option.section = column;
    option.fontMetrics = header()->fontMetrics();
    const QSize text = header()->fontMetrics().size(0, caption);
    const int margin = header()->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header());
    int width = text.width() + 2 * margin + 4;
    if (header()->isSortIndicatorShown() && header()->sortIndicatorSection() == column)
        width += header()->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, header()) + margin;
    return width;
}

int TVSTree::CellsWidth(int column) {
    // The view measures the rows on screen (the header's precision); the widths are kept until the
    // rows change.
    if (m_cellWidths.size() != static_cast<size_t>(ColumnCount()))
        m_cellWidths.assign(static_cast<size_t>(ColumnCount()), -1);
    int& width = m_cellWidths[static_cast<size_t>(column)];
    if (width < 0)
        width = m_model->RootNodeCount() > 0 ? sizeHintForColumn(column) : 0;
    return width;
}

// Calls within one event-loop turn collapse into a single FitColumns.
void TVSTree::ScheduleFit() {
    if (m_fitScheduled)
        return;
    m_fitScheduled = true;
    QTimer::singleShot(0, this, [this] { FitColumns(); });
}

void TVSTree::FitColumns() {
    // Clearing the flag first lets a later change schedule again, even when this run returns
    // early.
    m_fitScheduled = false;
    // An open editor keeps its cell where it is; the grid fits again at its next change.
    if (m_editor || m_headerMouseDown || !isVisible())
        return;
    const int last = LastVisibleColumn();
    struct Fit {
        int column;
        int width;
        int caption;
        int cells;
    };
    std::vector<Fit> fits;
    // room starts at the viewport width. Each visible column takes off its current width when
    // user-sized, otherwise its base width.
    int room = viewport()->width();
    for (int column = 0; column < ColumnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const ColumnInfo& info = m_columns[static_cast<size_t>(column)];
        const bool stretched = column == last && header()->stretchLastSection();
        // User-sized and stretched columns are never refitted; they only use up room.
        if (info.userSized || stretched) {
            room -= stretched ? info.baseWidth : header()->sectionSize(column);
            continue;
        }
        room -= info.baseWidth;
        fits.push_back({column, info.baseWidth, 0, 0});
    }
    if (fits.empty())
        return;
    for (Fit& f : fits)
        f.caption = f.cells = CaptionWidth(f.column);
    // A caption is never cut: it gets its width even where that makes the grid scroll. The cells
    // share what room is left; rows that wrap their texts show them whole already and are not
    // measured.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // With no room left, wrapped text, or rows that measure their own heights, the cells
            // are not measured.
            if (room <= 0 || wordWrap() || OnMeasureRowHeight)
                break;
            // A cell's need is bounded so that one long text does not take the room of all the others.
            const int cellCap = std::max(viewport()->width() / 2, 80);
            for (Fit& f : fits)
                f.cells = std::max(f.caption, std::min(CellsWidth(f.column), cellCap));
        }
        int wanted = 0;
        for (const Fit& f : fits)
            wanted += std::max((pass == 0 ? f.caption : f.cells) - f.width, 0);
        if (wanted == 0)
            continue;
        // Pass 0 grants every shortfall even beyond the room; pass 1 grants at most the room.
        // Example: room 60 and shortfalls 40 and 80 give wanted 120 and given 60, so the columns
        // gain 20 and 40.
        const int given = pass == 0 ? wanted : std::min(wanted, room);
        int spent = 0;
        for (Fit& f : fits) {
            const int want = std::max((pass == 0 ? f.caption : f.cells) - f.width, 0);
            // The product is taken in 64 bits so it cannot overflow; rounding down keeps spent at
            // or below given.
            const int add = static_cast<int>(static_cast<qint64>(want) * given / wanted);
            f.width += add;
            spent += add;
        }
        room -= spent;
    }
    // m_fitting keeps sectionResized from taking these widths as new base widths; the
    // minimum-width check still applies.
    m_fitting = true;
    for (const Fit& f : fits) {
        // Only sections whose width changed are resized.
        if (header()->sectionSize(f.column) != f.width)
            header()->resizeSection(f.column, f.width);
    }
    m_fitting = false;
}

void TVSTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // FitColumns does nothing while the tree is hidden, so showing it triggers a fit.
    ScheduleFit();
}

bool TVSTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // A cell narrower than its text shows the whole text as its tip, unless the window gives one.
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            // The delegate's size hint gives the width the text needs, and the cell's rect gives
            // the width it has.
            const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (!text.isEmpty() && needed > visualRect(index).width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                return true;
            }
            // When the text fits, any shown tip is hidden; returning true keeps the base view from
            // handling the event.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QTreeView::viewportEvent(event);
}

// --- Sorting ------------------------------------------------------------------------------------

void TVSTree::SortTree(int column, Qt::SortOrder direction) {
    // The column and direction are stored on the tree; the model does the reordering, and the
    // header only shows the indicator.
    m_sortColumn = column;
    m_sortDirection = direction;
    m_model->sort(column, direction);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, direction);
}

// --- Rows shown ---------------------------------------------------------------------------------

void TVSTree::FullExpand() {
    // Every node with children is expanded through the model, in GetFirst/GetNext order.
    for (TreeNode* n = m_model->GetFirst(); n; n = m_model->GetNext(n)) {
        if (n->ChildCount() > 0)
            m_model->SetExpanded(n, true);
    }
}

// Only top-level rows are checked, so the result is always a root node or null.
TreeNode* TVSTree::GetFirstVisible() const {
    for (int row = 0; row < m_model->RootNodeCount(); ++row) {
        if (!isRowHidden(row, {}))
            return m_model->RootNode(row);
    }
    return nullptr;
}

TreeNode* TVSTree::GetLastVisible() const {
    TreeNode* last = nullptr;
    // The last unhidden root is taken, then the walk descends through the last unhidden child of
    // each expanded node, reaching the bottom row in screen order.
    for (int row = m_model->RootNodeCount() - 1; row >= 0 && !last; --row) {
        if (!isRowHidden(row, {}))
            last = m_model->RootNode(row);
    }
    while (last && isExpanded(m_model->IndexOf(last))) {
        TreeNode* child = nullptr;
        const QModelIndex parent = m_model->IndexOf(last);
        for (int row = last->ChildCount() - 1; row >= 0 && !child; --row) {
            if (!isRowHidden(row, parent))
                child = last->Child(row);
        }
        if (!child)
            break;
        last = child;
    }
    return last;
}

TreeNode* TVSTree::GetNextVisible(const TreeNode* node) const {
    // indexBelow follows the view's order, so collapsed and hidden rows are skipped.
    return m_model->NodeAt(indexBelow(m_model->IndexOf(node)));
}

TreeNode* TVSTree::GetPreviousVisible(const TreeNode* node) const {
    return m_model->NodeAt(indexAbove(m_model->IndexOf(node)));
}

void TVSTree::ScrollIntoView(const TreeNode* node) {
    const QModelIndex index = m_model->IndexOf(node, std::max(FocusedColumn(), 0));
    if (!index.isValid())
        return;
    // scrollTo may also scroll sideways to the cell; restoring the horizontal value keeps only the
    // vertical move.
    const int horizontal = horizontalScrollBar()->value();
    scrollTo(index);
    horizontalScrollBar()->setValue(horizontal);
}

void TVSTree::ApplyRowState(const TreeNode* node) {
    const QModelIndex index = m_model->IndexOf(node);
    if (!index.isValid())
        return;
    // Each comparison avoids a redundant call. setExpanded emits expanded or collapsed, which the
    // constructor writes back to the node; the check ends that round trip once both agree.
    if (isRowHidden(index.row(), index.parent()) != node->IsHidden())
        setRowHidden(index.row(), index.parent(), node->IsHidden());
    if (isExpanded(index) != node->IsExpanded())
        setExpanded(index, node->IsExpanded());
}

void TVSTree::ApplyRowStateBelow(const QModelIndex& parent, int first, int last) {
    // A null p means the rows are top-level.
    TreeNode* p = m_model->NodeAt(parent);
    for (int row = first; row <= last; ++row) {
        TreeNode* node = p ? p->Child(row) : m_model->RootNode(row);
        ApplyRowState(node);
        if (node->ChildCount() > 0)
            ApplyRowStateBelow(m_model->IndexOf(node), 0, node->ChildCount() - 1);
    }
}

void TVSTree::SaveViewState() {
    // The views drop their editors on a reset; the edit is cancelled before the rows change.
    if (m_editor) {
        QWidget* control = m_editor->Control();
        // The focus returns to the tree only when the editing control, or a widget inside it, had
        // it.
        CancelEditNode(control &&
                       (control->hasFocus() || control->isAncestorOf(QApplication::focusWidget())));
    }
    m_savedSelection = SelectedNodes();
    m_savedFocus = FocusedNode();
    m_savedColumn = FocusedColumn();
}

void TVSTree::RestoreViewState() {
    // m_restoring silences focusChanged, so restoring the current cell does not open an editor
    // through VSTFocusEdit.
    m_restoring = true;
    if (m_model->RootNodeCount() > 0)
        ApplyRowStateBelow({}, 0, m_model->RootNodeCount() - 1);
    for (TreeNode* node : std::as_const(m_savedSelection)) {
        // Saved pointers are used only if the model still contains them, so nodes deleted by the
        // reset are skipped.
        if (m_model->Contains(node))
            SetSelected(node, true);
    }
    // NoUpdate restores the current cell without disturbing the restored selection.
    if (m_model->Contains(m_savedFocus))
        selectionModel()->setCurrentIndex(m_model->IndexOf(m_savedFocus, std::max(m_savedColumn, 0)),
                                          QItemSelectionModel::NoUpdate);
    m_savedSelection.clear();
    m_savedFocus = nullptr;
    m_restoring = false;
}

// --- Focus and selection ------------------------------------------------------------------------

TreeNode* TVSTree::FocusedNode() const {
    return m_model->NodeAt(currentIndex());
}

int TVSTree::FocusedColumn() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TVSTree::SetFocusedNode(TreeNode* node) {
    // The current column is kept, or column 0 when there is none; NoUpdate leaves the selection as
    // it is.
    selectionModel()->setCurrentIndex(m_model->IndexOf(node, std::max(FocusedColumn(), 0)),
                                      QItemSelectionModel::NoUpdate);
}

void TVSTree::SetFocusedColumn(int column) {
    const QModelIndex current = currentIndex();
    // Ignored when there is no current cell or the column is out of range.
    if (current.isValid() && column >= 0 && column < ColumnCount())
        selectionModel()->setCurrentIndex(current.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
}

void TVSTree::SetFocusedCell(TreeNode* node, int column) {
    const QModelIndex index = m_model->IndexOf(node, column);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TVSTree::IsSelected(const TreeNode* node) const {
    const QModelIndex index = m_model->IndexOf(node);
    return index.isValid() && selectionModel()->isRowSelected(index.row(), index.parent());
}

void TVSTree::SetSelected(TreeNode* node, bool selected) {
    const QModelIndex index = m_model->IndexOf(node);
    if (!index.isValid())
        return;
    selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

QList<TreeNode*> TVSTree::SelectedNodes() const {
    QList<TreeNode*> nodes;
    // Returns early when nothing is selected; otherwise every node is visited, so the list is in
    // tree order and the cost grows with the node count.
    if (!selectionModel()->hasSelection())
        return nodes;
    for (TreeNode* n = m_model->GetFirst(); n; n = m_model->GetNext(n)) {
        if (IsSelected(n))
            nodes << n;
    }
    return nodes;
}

TreeNode* TVSTree::GetFirstSelected() const {
    if (!selectionModel()->hasSelection())
        return nullptr;
    for (TreeNode* n = m_model->GetFirst(); n; n = m_model->GetNext(n)) {
        if (IsSelected(n))
            return n;
    }
    return nullptr;
}

int TVSTree::SelectedCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

void TVSTree::ClearSelected() {
    selectionModel()->clearSelection();
}

void TVSTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // Listeners get the node and column, with -1 for no current cell.
    if (!m_restoring)
        emit focusChanged(m_model->NodeAt(current), current.isValid() ? current.column() : -1);
}

QModelIndex TVSTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    // Left and Right step to the neighbouring visible column in header order instead of the base
    // behaviour; at either end the base handling applies.
    if (current.isValid() && (action == MoveLeft || action == MoveRight)) {
        const int column = NeighbourColumn(current.column(), action == MoveLeft ? -1 : 1);
        if (column >= 0)
            return current.siblingAtColumn(column);
    }
    return QTreeView::moveCursor(action, modifiers);
}

bool TVSTree::FocusNextEditableCell(bool forward) {
    const auto editable = [this](const TreeNode& node, int column) {
        // With a callback installed, column 0 is never editable; without one, the model's editable
        // flag decides.
        if (OnIsEditableCell)
            return column > 0 && OnIsEditableCell(node, column);
        return m_model->flags(m_model->IndexOf(&node, column)).testFlag(Qt::ItemIsEditable);
    };
    TreeNode* node = FocusedNode();
    int column = FocusedColumn();
    // Without a current row, the search starts before the first visible row, or after the last one
    // going backwards.
    if (!node) {
        node = forward ? GetFirstVisible() : GetLastVisible();
        column = -1;
    }
    const int step = forward ? 1 : -1;
    // The search stops at the last row without wrapping; the count caps the walk at 100000 rows.
    for (int rows = 0; node && rows < 100000; ++rows) {
        int next = column < 0 ? (forward ? FirstVisibleColumn() : LastVisibleColumn())
                              : NeighbourColumn(column, step);
        for (; next >= 0; next = NeighbourColumn(next, step)) {
            if (editable(*node, next)) {
                // A refused commit throws out of EndEditNode, leaving the focus where it was.
                if (m_editor)
                    EndEditNode();
                // Ending the edit may have rebuilt the rows.
                if (!m_model->Contains(node))
                    return false;
                // The focus change emits focusChanged, which opens the editor when
                // VSTEditableCells is in use.
                SetFocusedCell(node, next);
                return true;
            }
        }
        node = forward ? GetNextVisible(node) : GetPreviousVisible(node);
        column = -1;
    }
    return false;
}

void TVSTree::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Only plain Tab goes forward; Backtab or Shift+Tab goes back.
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (FocusNextEditableCell(forward))
            event->accept();
        else
            event->ignore(); // the focus goes on to the next control of the window
        return;
    }
    // Keys the editing control left alone end here: they neither move the focus nor reach the window.
    QWidget* control = m_editor ? m_editor->Control() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (control && focus && (focus == control || control->isAncestorOf(focus))) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TVSTree::keyboardSearch(const QString& search) {
    // Without m_searchAllColumns, the base view's own search is used.
    if (!m_searchAllColumns) {
        QTreeView::keyboardSearch(search);
        return;
    }
    if (search.isEmpty() || model()->rowCount() == 0)
        return;
    // Keys typed within the input interval extend the text; a new text starts at the next row.
    const bool extends = m_searchTyped.isValid() &&
                         m_searchTyped.elapsed() <= QApplication::keyboardInputInterval() &&
                         !m_searchText.isEmpty();
    m_searchTyped.start();
    m_searchText = extends ? m_searchText + search : search;
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex first = model()->index(0, 0);
    // Rows are walked from column 0; a match in any visible column focuses the row in the current
    // column.
    QModelIndex start = current.isValid() ? current.siblingAtColumn(0) : first;
    if (!extends && current.isValid())
        start = indexBelow(start).isValid() ? indexBelow(start) : first;
    QModelIndex row = start;
    do {
        for (int c = 0; c < model()->columnCount(row.parent()); ++c) {
            if (isColumnHidden(c))
                continue;
            const QString text = row.siblingAtColumn(c).data(Qt::DisplayRole).toString();
            if (text.startsWith(m_searchText, Qt::CaseInsensitive)) {
                const QModelIndex found = row.siblingAtColumn(column);
                setCurrentIndex(found);
                scrollTo(found);
                return;
            }
        }
        // After the last row the search wraps to the first, and it ends on reaching start again
        // with the focus unchanged.
        row = indexBelow(row).isValid() ? indexBelow(row) : first;
    } while (row != start);
}

void TVSTree::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    // Listeners are told of every scroll of the contents, whether vertical or horizontal.
    emit scrolled();
}

void TVSTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // A new viewport width changes the room, so the columns are fitted again.
    ScheduleFit();
    if (m_frozen)
        m_frozen->UpdateLayout();
}

bool TVSTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::ToolTip) {
            // A cut caption shows whole as the tip of its section.
            auto* help = static_cast<QHelpEvent*>(event);
            const int column = header()->logicalIndexAt(help->pos());
            if (column >= 0 && CaptionWidth(column) > header()->sectionSize(column)) {
                QToolTip::showText(help->globalPos(),
                                   m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                                   header()->viewport());
                return true;
            }
        }
        // The press flag holds back FitColumns and marks a resize as the user's own in
        // sectionResized.
        if (event->type() == QEvent::MouseButtonPress)
            m_headerMouseDown = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerMouseDown = false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            m_headerPressPos = e->position().toPoint();
            m_headerPressColumn = header()->logicalIndexAt(m_headerPressPos);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint pos = e->position().toPoint();
            const int column = header()->logicalIndexAt(pos);
            // A click is a release on the pressed column that moved less than the drag distance.
            // Example: a press at x 100 and a release at x 102 on the same section counts as a
            // click.
            const bool click = column >= 0 && column == m_headerPressColumn &&
                               (pos - m_headerPressPos).manhattanLength() < QApplication::startDragDistance();
            m_headerPressColumn = -1;
            // Left clicks are reported once the header has handled them (sectionClicked).
            if (click && e->button() != Qt::LeftButton && ColumnOptions(column).testFlag(coAllowClick))
                emit headerClicked(column, e->button());
        }
    }
    return QTreeView::eventFilter(watched, event);
}

// --- Editing ------------------------------------------------------------------------------------

bool TVSTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTreeView::edit(index, trigger, event);
    // BeginEdit runs once, only for an editor marked fresh, after the base view has opened it.
    if (opened && m_editorFresh && m_editor) {
        m_editorFresh = false;
        m_editor->BeginEdit();
    }
    return opened;
}

bool TVSTree::EditNode(TreeNode* node, int column) {
    const QModelIndex index = m_model->IndexOf(node, column);
    if (!index.isValid())
        return false;
    if (m_editor) {
        // An editor already on this cell counts as success; an editor on another cell is ended
        // first, and a refusal there throws.
        if (m_editNode == node && m_editColumn == column)
            return true;
        EndEditNode();
    }
    if (currentIndex() != index) {
        const bool sameRow = currentIndex().isValid() && m_model->NodeAt(currentIndex()) == node;
        // Within the same row only the current cell moves; otherwise the row becomes the only
        // selection.
        selectionModel()->setCurrentIndex(index, sameRow ? QItemSelectionModel::NoUpdate
                                                         : QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        if (m_editor && m_editNode == node && m_editColumn == column)
            return true; // the window opened it on the focus change
    }
    // AllEditTriggers opens the editor whatever the view's edit triggers are.
    edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    // True only when an editor is now open on the requested cell.
    return m_editor && m_editNode == node && m_editColumn == column;
}

void TVSTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Also when the view closes an editor itself (the focus moved to another cell): the control
    // loses the focus on the way, which must not end the edit a second time.
    const QScopedValueRollback<bool> closing(m_closingEditor, true);
    // A refused text of the view's own commit: the cell keeps its value, and the refusal is
    // reported once the focus change that closes the editor is over.
    if (std::exception_ptr refusal = std::exchange(m_refusal, nullptr))
        QMetaObject::invokeMethod(
            this, [refusal] { HandleCommandError(refusal); }, Qt::QueuedConnection);
    QTreeView::closeEditor(editor, hint);
}

bool TVSTree::EndEditNode(bool takeFocus) {
    // Returns false with no editor, or while an editor is already closing.
    if (!m_editor || m_closingEditor)
        return false;
    QWidget* control = m_editor->Control();
    // A control the user did not change closes like a cancel: nothing is written back.
    const bool commit = m_editor->Modified();
    {
        // The cell's handler may refuse the text by throwing (a typo in a number): the editor then
        // stays open, and later edits must still be able to close.
        const QScopedValueRollback<bool> closing(m_closingEditor, true);
        if (commit) {
            commitData(control);
            if (std::exception_ptr refusal = std::exchange(m_refusal, nullptr))
                std::rethrow_exception(refusal);
        }
        closeEditor(control,
                    commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    }
    // The focus returns only when asked and only if the tree can take it.
    if (takeFocus && focusPolicy() != Qt::NoFocus && isVisible() && isEnabled())
        setFocus();
    return true;
}

bool TVSTree::CancelEditNode(bool takeFocus) {
    if (!m_editor || m_closingEditor)
        return false;
    QWidget* control = m_editor->Control();
    {
        const QScopedValueRollback<bool> closing(m_closingEditor, true);
        // RevertModelCache closes the editor without committing anything.
        closeEditor(control, QAbstractItemDelegate::RevertModelCache);
    }
    if (takeFocus && focusPolicy() != Qt::NoFocus && isVisible() && isEnabled())
        setFocus();
    return true;
}

void TVSTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // An editor on a row that goes away (or below it) is closed without a change.
    for (const TreeNode* n = m_editNode; n; n = n->Parent()) {
        const QModelIndex index = m_model->IndexOf(n);
        if (index.parent() == parent && index.row() >= start && index.row() <= end) {
            QWidget* control = m_editor ? m_editor->Control() : nullptr;
            const bool hadFocus = control && control->isAncestorOf(QApplication::focusWidget());
            CancelEditNode(hadFocus || (control && control->hasFocus()));
            break;
        }
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void TVSTree::EditorReleased() {
    // The editor may be running one of its own handlers right now (a key that ended the edit).
    if (m_editor)
        m_editor.release()->deleteLater();
    m_editNode = nullptr;
    m_editColumn = -1;
    m_editorFresh = false;
}

void TVSTree::SetDefaultRowHeight(int height) {
    // Negative heights become 0; uniform row heights are used only with a positive height and no
    // OnMeasureRowHeight.
    m_defaultRowHeight = std::max(height, 0);
    setUniformRowHeights(m_defaultRowHeight > 0 && !OnMeasureRowHeight);
    scheduleDelayedItemsLayout();
}

void TVSTree::SetGridLines(bool on) {
    m_gridLines = on;
    // The viewport is repainted so the lines appear or disappear at once.
    viewport()->update();
}
