#pragma once

class TreeNode;

// The facility catalogue comes as rows in id order, each with its depth (facility_level - 1); a
// row's place in the tree follows from its depth against the previous row's:
//  - depth 0: a top-level row;
//  - the same depth as the previous row: its sibling;
//  - 1 to 5 levels shallower: a child of the previous row's ancestor that many levels + 1 up;
//  - anything else (deeper, or more than 5 levels shallower): a child of the previous row.
// A missing ancestor means the top level. Returns the parent for the new row (nullptr: top level).
TreeNode* CatalogueParent(TreeNode* previous, int previousDepth, int depth);
