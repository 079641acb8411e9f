#include "LazyTreeModel.h"

#include "CommandDispatcher.h"

#include <QTimer>

TLazyTreeModel::TLazyTreeModel(QObject* parent) : TreeModel(parent) {
    // Removed rows are released after these signals: their addresses may be reused by new rows.
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TLazyTreeModel::ForgetRemovedRows);
    connect(this, &QAbstractItemModel::modelReset, this, &TLazyTreeModel::ForgetRemovedRows);
}

void TLazyTreeModel::ForgetRemovedRows() {
    m_initialized.removeIf([this](const TreeNode* node) { return !Contains(node); });
}

void TLazyTreeModel::InitChildren(TreeNode* node) {
    if (!node || m_initialized.contains(node))
        return;
    m_initialized.insert(node);
    if (!OnInitChildren)
        return;
    try {
        OnInitChildren(*node);
    } catch (...) {
        // A load that failed is tried again on the next expansion, from an empty row.
        m_initialized.remove(node);
        DeleteChildren(node);
        throw;
    }
}

bool TLazyTreeModel::hasChildren(const QModelIndex& parent) const {
    const TreeNode* node = NodeAt(parent);
    if (!node)
        return TreeModel::hasChildren(parent);
    if (node->ChildCount() > 0)
        return true;
    return OnHasChildren && OnHasChildren(*node);
}

bool TLazyTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TreeNode* node = NodeAt(parent);
    return node && !m_initialized.contains(node) && OnHasChildren && OnHasChildren(*node);
}

void TLazyTreeModel::fetchMore(const QModelIndex& parent) {
    TreeNode* node = NodeAt(parent);
    try {
        InitChildren(node);
    } catch (...) {
        // The row is collapsed again, so that the view does not fetch it over and over; expanding
        // it once more retries the load.
        QTimer::singleShot(0, this, [this, node, error = std::current_exception()] {
            if (Contains(node))
                SetExpanded(node, false);
            HandleCommandError(error);
        });
    }
}
