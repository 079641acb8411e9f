#pragma once

#include "TreeModel.h"

#include <QSet>

#include <functional>

// A tree model whose rows load their children on first expansion. A row shows the expand button
// while OnHasChildren says it has children, loaded or not; expanding it the first time (or calling
// InitChildren) runs OnInitChildren once, which adds the children with AddChild. Collapsing keeps
// them. Removing rows (or clearing the tree) forgets their load state.
class TLazyTreeModel : public TreeModel {
    Q_OBJECT
public:
    explicit TLazyTreeModel(QObject* parent = nullptr);

    std::function<bool(const TreeNode& node)> OnHasChildren;
    std::function<void(TreeNode& node)> OnInitChildren;

    bool ChildrenInitialized(const TreeNode* node) const { return m_initialized.contains(node); }
    // Loads the children of the row unless that was done before. Errors of OnInitChildren are
    // raised; the row then keeps no children and is loaded again on the next call.
    void InitChildren(TreeNode* node);

    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Called by the view while it lays out an expanded row: errors are reported once the view is
    // done, through the command error handler.
    void fetchMore(const QModelIndex& parent) override;

private:
    // Drops the load state of rows that left the tree (called while they still exist).
    void ForgetRemovedRows();

    QSet<const TreeNode*> m_initialized;
};
