/*
 * Sibling lookups read the parent's child list at m_row ± 1, and Level counts Parent() steps until
 * it returns nullptr, so a top-level row is at level 0.
 */
#include "TreeNode.h"

TreeNode::~TreeNode() = default;

TreeNode* TreeNode::NextSibling() const {
    if (!m_parent || m_row + 1 >= m_parent->ChildCount())
        return nullptr;
    return m_parent->Child(m_row + 1);
}

TreeNode* TreeNode::PrevSibling() const {
    if (!m_parent || m_row == 0)
        return nullptr;
    return m_parent->Child(m_row - 1);
}

int TreeNode::Level() const {
    int level = 0;
    for (const TreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}
