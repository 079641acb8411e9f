/*
 * Sets up a TVSTree as a flat, read-only, single-selection building list whose rows show the
 * building's address text and the building image.
 */
#include "BuildListView.h"

#include "AddrImages.h"
#include "BuildRec.h"
#include "VSTUtils.h"

#include <QHeaderView>

void SetUpBuildList(TVSTree* tree) {
    AddVSTColumn(tree, 300, QString(), 7, VSTColumnOptions, Qt::AlignLeft);
    tree->header()->setVisible(false);
    tree->header()->setStretchLastSection(true);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeModel* model = tree->Model();
    // The text comes from the node's TBuildRec whatever the column; every row gets image 3, the
    // building.
    model->OnGetText = [](const TreeNode& node, int) { return BuildAddrText(node.Rec<TBuildRec>()); };
    model->OnGetIcon = [](const TreeNode&, int) { return AddrImage(3); };
}
