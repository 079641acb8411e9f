/*
 * Tree model that fills a node's children on first demand. hasChildren consults OnHasChildren for
 * empty nodes so views can show expanders. fetchMore passes each node once to OnInitChildren, and
 * m_initialized records which nodes have been passed.
 */
#include "LazyTreeModel.h"

#include "CommandDispatcher.h"

#include <QTimer>

TLazyTreeModel::TLazyTreeModel(QObject* parent) : TreeModel(parent) {}

void TLazyTreeModel::InitChildren(TreeNode* node) {
    if (!node || m_initialized.contains(node))
        return;
    // Marked before the callback runs, so a load that throws is not tried again for that node.
    m_initialized.insert(node);
    if (OnInitChildren)
        OnInitChildren(*node);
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
    try {
        InitChildren(NodeAt(parent));
    } catch (...) {
        // The view calls fetchMore, so the error is captured and handed to HandleCommandError on a
        // later turn of the event loop.
        QTimer::singleShot(0, this, [error = std::current_exception()] { HandleCommandError(error); });
    }
}
