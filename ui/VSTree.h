#pragma once

#include "TreeModel.h"

#include <QElapsedTimer>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TVSTCustomEditor;
class TVSTEditDelegate;
class TVSTFrozenColumns;

// Options of a grid column.
enum TVSTColumnOption {
    coEnabled = 0x001,
    coParentColor = 0x002,
    coParentBidiMode = 0x004,
    coResizable = 0x008,
    coDropMark = 0x010,
    coVisible = 0x020,
    coFixed = 0x040,
    coAllowFocus = 0x080,
    coAllowClick = 0x100,
};
Q_DECLARE_FLAGS(TVSTColumnOptions, TVSTColumnOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVSTColumnOptions)

// The option sets the windows start from: a scrolling column and a fixed one. Sortable columns add
// coAllowClick, hidden ones remove coVisible.
inline constexpr TVSTColumnOptions VSTColumnOptions = TVSTColumnOptions(
    coEnabled | coParentColor | coParentBidiMode | coResizable | coDropMark | coVisible | coAllowFocus);
inline constexpr TVSTColumnOptions VSTFixedColumnOptions = VSTColumnOptions | coFixed;

// A tree grid: a tree view over its own TreeModel, with a focused cell (row and column), row
// selection, header-click sorting state and the in-place editors of VSTEditors.
//
// The window fills the model, sets the model's On… handlers for texts and values and OnCreateEditor
// here for the editor of a cell, and connects focusChanged/headerClicked/scrolled to the helpers of
// VSTUtils as its rules say.
class TVSTree : public QTreeView {
    Q_OBJECT
public:
    // A tree over its own model, or over `model` (a TreeModel subclass such as TLazyTreeModel),
    // which the tree then owns.
    explicit TVSTree(QWidget* parent = nullptr, TreeModel* model = nullptr);
    ~TVSTree() override;

    TreeModel* Model() const { return m_model; }

    // The editor for a cell, or nullptr when the cell gets none.
    std::function<std::unique_ptr<TVSTCustomEditor>(TreeNode& node, int column)> OnCreateEditor;
    // Draws over a painted cell (decorations such as DrawBottomDots).
    std::function<void(QPainter* painter, const TreeNode& node, int column, const QRect& rect)>
        OnAfterCellPaint;
    // Owner-drawn cells: paints the cell itself and returns true, or returns false for the standard
    // painting. Grid lines and OnAfterCellPaint follow either way.
    std::function<bool(QPainter* painter, const QStyleOptionViewItem& option, const TreeNode& node,
                       int column)>
        OnPaintCell;
    // The cells a user edits in place (VSTEditableCells); when unset, the cells the model marks
    // editable. Tab and Shift+Tab move between them.
    std::function<bool(const TreeNode& node, int column)> OnIsEditableCell;
    // Measured row heights: the height of a row in pixels (0: the default height).
    std::function<int(const TreeNode& node)> OnMeasureRowHeight;

    // --- Row heights ---
    // Every row gets this height (0: the style's height). Rows of one height let the view skip
    // measuring them.
    void SetDefaultRowHeight(int height);
    int DefaultRowHeight() const { return m_defaultRowHeight; }

    // --- Columns ---
    // The width given here is the column's least width while the grid fits its columns: where the
    // grid has room, a column widens to what its caption and cells need (FitColumns).
    int AddColumn(int width, const QString& caption, int minWidth, TVSTColumnOptions options,
                  Qt::Alignment alignment);
    int ColumnCount() const { return m_model->ColumnCount(); }
    TVSTColumnOptions ColumnOptions(int column) const;
    int ColumnMinWidth(int column) const;
    bool IsColumnVisible(int column) const;
    // The visible column next to `column` on screen (step −1 left, +1 right), −1 when there is none.
    int NeighbourColumn(int column, int step) const;
    int FirstVisibleColumn() const;
    int LastVisibleColumn() const;
    // Width of the visible fixed columns. While the grid is scrolled to the right, the fixed
    // columns stay in place over its left edge (TVSTFrozenColumns).
    int FixedColumnsWidth() const;
    TVSTFrozenColumns* FrozenColumns() const { return m_frozen; }
    // Widens the columns whose caption or cells are cut: every caption to its whole width (the grid
    // scrolls when they need more than it has), then the cells as far as the room the viewport has
    // beyond the columns' own widths goes. A column is never narrower than the width it was given;
    // one the user widened or narrowed by hand keeps its width. Runs by itself after rows come and
    // when the grid is resized.
    void FitColumns();

    // --- Sorting ---
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortDirection; }
    void SortTree(int column, Qt::SortOrder direction);

    // --- Rows shown ---
    void SetHidden(TreeNode* node, bool hidden) { m_model->SetHidden(node, hidden); }
    void SetExpanded(TreeNode* node, bool expanded) { m_model->SetExpanded(node, expanded); }
    void FullExpand();
    // Visible rows: not hidden and all ancestors expanded; in screen order.
    TreeNode* GetFirstVisible() const;
    TreeNode* GetLastVisible() const;
    TreeNode* GetNextVisible(const TreeNode* node) const;
    TreeNode* GetPreviousVisible(const TreeNode* node) const;
    void ScrollIntoView(const TreeNode* node);
    void BeginUpdate() { m_model->BeginUpdate(); }
    void EndUpdate() { m_model->EndUpdate(); }
    void Clear() { m_model->Clear(); }

    // --- Focus and selection ---
    TreeNode* FocusedNode() const;
    int FocusedColumn() const;
    void SetFocusedNode(TreeNode* node);
    void SetFocusedColumn(int column);
    // Makes the cell focused and its row the only selected one.
    void SetFocusedCell(TreeNode* node, int column);
    bool IsSelected(const TreeNode* node) const;
    void SetSelected(TreeNode* node, bool selected);
    QList<TreeNode*> SelectedNodes() const;
    TreeNode* GetFirstSelected() const;
    int SelectedCount() const;
    void ClearSelected();

    // --- Editing ---
    // Opens the editor of a cell; false when the cell is not editable or gets no editor.
    bool EditNode(TreeNode* node, int column);
    bool IsEditing() const { return m_editor != nullptr; }
    TVSTCustomEditor* ActiveEditor() const { return m_editor.get(); }
    TreeNode* EditNodeAt() const { return m_editNode; }
    int EditColumn() const { return m_editColumn; }
    // Commits the active editor's text to the cell and closes the editor; the tree takes the focus
    // unless it went elsewhere.
    bool EndEditNode(bool takeFocus = true);
    // Closes the active editor without a change.
    bool CancelEditNode(bool takeFocus = true);
    // True while the active editor is being committed or closed.
    bool IsClosingEditor() const { return m_closingEditor; }
    // Ends an open edit and focuses the next (or previous) editable cell in reading order: along the
    // row, then the rows below (above). False, and nothing changes, when there is none.
    bool FocusNextEditableCell(bool forward);

    void SetGridLines(bool on);
    bool GridLines() const { return m_gridLines; }

    // Typing in the grid finds the next row that has a cell beginning with the typed text: in the
    // focused column by default, in any column when this is on.
    void SetSearchAllColumns(bool on) { m_searchAllColumns = on; }
    void keyboardSearch(const QString& search) override;

signals:
    void focusChanged(TreeNode* node, int column);
    void headerClicked(int column, Qt::MouseButton button);
    void scrolled();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TVSTEditDelegate;

    struct ColumnInfo {
        TVSTColumnOptions options;
        int minWidth = 0;
        int baseWidth = 0; // the width the window gave
        bool userSized = false;
    };

    void ApplyRowState(const TreeNode* node);
    void ApplyRowStateBelow(const QModelIndex& parent, int first, int last);
    void SaveViewState();
    void RestoreViewState();
    void EditorReleased();
    void ScheduleFit();
    // The width a column's caption needs, and the width its cells need.
    int CaptionWidth(int column) const;
    int CellsWidth(int column);

    TreeModel* m_model;
    TVSTEditDelegate* m_delegate;
    TVSTFrozenColumns* m_frozen = nullptr;
    std::vector<ColumnInfo> m_columns;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortDirection = Qt::AscendingOrder;
    bool m_gridLines = false;
    int m_defaultRowHeight = 0;

    std::unique_ptr<TVSTCustomEditor> m_editor;
    TreeNode* m_editNode = nullptr;
    int m_editColumn = -1;
    bool m_closingEditor = false;
    // What the cell's handler threw at the commit in progress (the delegate keeps it).
    std::exception_ptr m_refusal;
    bool m_editorFresh = false;
    bool m_restoring = false;
    bool m_searchAllColumns = false;
    QString m_searchText;
    QElapsedTimer m_searchTyped;
    int m_headerPressColumn = -1;
    bool m_headerMouseDown = false;
    bool m_fitting = false;
    bool m_fitScheduled = false;
    std::vector<int> m_cellWidths; // measured widths of the cells by column, -1: not yet
    QPoint m_headerPressPos;

    // Selection and focus across a model reset.
    QList<TreeNode*> m_savedSelection;
    TreeNode* m_savedFocus = nullptr;
    int m_savedColumn = -1;
};
