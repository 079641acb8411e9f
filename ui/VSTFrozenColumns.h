#pragma once

#include <QTreeView>

class TVSTree;
class TreeNode;

// The fixed columns of a tree grid kept in place while the grid scrolls sideways: a second view
// over the same model, selection and cell painting that shows only the fixed columns and lies over
// the grid's left edge while the grid is scrolled to the right. It follows the grid's vertical
// scrolling, row heights, expanded and hidden rows and column widths; clicks on it select and focus
// rows of the grid. It never takes the keyboard focus and opens no editors.
class TVSTFrozenColumns : public QTreeView {
    Q_OBJECT
public:
    explicit TVSTFrozenColumns(TVSTree* grid);

    // Shows or hides the columns, places the view and follows the grid's state.
    void UpdateLayout();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyRowState(const TreeNode* node);
    void ApplyAllRows();

    TVSTree* m_grid;
};
