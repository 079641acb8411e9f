#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class TreeModel;

// One row of a tree grid. A row owns its children and, through TTreeNode<R>, its record; both are
// released with the row. Rows are created and removed only by their TreeModel.
class TreeNode {
public:
    TreeNode() = default;
    virtual ~TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // The parent row; nullptr for a top-level row.
    TreeNode* Parent() const { return (m_parent && m_parent->m_parent) ? m_parent : nullptr; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TreeNode* Child(int i) const { return m_children[static_cast<size_t>(i)].get(); }
    TreeNode* FirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    TreeNode* LastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    TreeNode* NextSibling() const;
    TreeNode* PrevSibling() const;
    // Position among the parent's children.
    int Index() const { return m_row; }
    // Depth: 0 for a top-level row.
    int Level() const;

    bool IsHidden() const { return m_hidden; }
    bool IsExpanded() const { return m_expanded; }

    // The record of a row made by TreeModel::AddChild<R> / InsertNode<R>.
    template <class R> R& Rec();
    template <class R> const R& Rec() const;
    template <class R> bool Is() const;

private:
    friend class TreeModel;

    TreeNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
    int m_row = 0;
    bool m_hidden = false;
    bool m_expanded = false;
};

// A row holding a record of type R.
template <class R> class TTreeNode : public TreeNode {
public:
    explicit TTreeNode(R rec) : rec(std::move(rec)) {}
    R rec;
};

template <class R> R& TreeNode::Rec() {
    Q_ASSERT(Is<R>());
    return static_cast<TTreeNode<R>*>(this)->rec;
}

template <class R> const R& TreeNode::Rec() const {
    Q_ASSERT(Is<R>());
    return static_cast<const TTreeNode<R>*>(this)->rec;
}

template <class R> bool TreeNode::Is() const {
    return dynamic_cast<const TTreeNode<R>*>(this) != nullptr;
}
