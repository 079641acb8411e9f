#pragma once

#include <QStyledItemDelegate>

class TVSTree;

// Connects the cell editors of VSTEditors to a tree grid: asks the tree's OnCreateEditor for the
// editor of a cell, lets it build and place its control, hands its text to the model on commit (only
// when the user changed the control, and never content the kind cannot take) and releases it when
// the view closes it. Also paints grid lines and the window's cell decorations.
class TVSTEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TVSTEditDelegate(TVSTree* tree);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The tree's measured or default row height, else the standard one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The editors handle their keys and focus themselves (TVSTCustomEditor::EditKeyDown).
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TVSTree* m_tree;
};
