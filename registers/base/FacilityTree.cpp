/*
 * Works out the tree parent of each row of the depth-ordered facility catalogue from the previous
 * row's node and depth.
 */
#include "FacilityTree.h"

#include "TreeNode.h"

TreeNode* CatalogueParent(TreeNode* previous, int previousDepth, int depth) {
    if (depth == 0 || !previous)
        return nullptr;
    const int up = previousDepth - depth;
    if (up < 0 || up > 5)
        return previous;
    TreeNode* node = previous;
    // Walks up + 1 parents. With a previous depth of 4 and a new depth of 2, up is 2, so it goes
    // three parents up. A null parent stops the walk and means the top level.
    for (int i = 0; i <= up && node; ++i)
        node = node->Parent();
    return node;
}
