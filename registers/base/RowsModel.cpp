/*
 * Holds the shared parts of the rows model: statements with a row-count check, load queries on the
 * model's connection, and placing loaded rows by depth or by parent id.
 */
#include "RowsModel.h"

#include "DataMod.h"
#include "Errors.h"
#include "FacilityTree.h"
#include "SQLUtils.h"

TRowsModel::TRowsModel(TDM& connection, QObject* parent) : TLazyTreeModel(parent), m_dm(connection) {}

int TRowsModel::Run(const QString& sql, bool expectRow) {
    const int count = ExecSQLRowCount(m_dm, sql);
    if (expectRow && count == 0)
        throw ERecordGone();
    return count;
}

void TRowsModel::StartPlacing() {
    m_previous = nullptr;
    m_previousDepth = 0;
}

// The previous row and its depth carry over between calls, so StartPlacing must open each load.
TreeNode* TRowsModel::PlaceByDepth(std::unique_ptr<TreeNode> node, int depth) {
    m_previous = AddChildNode(CatalogueParent(m_previous, m_previousDepth, depth), std::move(node));
    m_previousDepth = depth;
    return m_previous;
}

void TRowsModel::PlaceByParent(std::vector<std::unique_ptr<TreeNode>> nodes, const std::vector<qint64>& ids,
                               const std::vector<qint64>& parents) {
    QHash<qint64, TreeNode*> placed;
    // Passes repeat until one places nothing. For ids 2 (parent 1) then 1 (root), pass one places
    // 1 and pass two places 2. Rows whose parent never appears stay unplaced and are freed with
    // the vector.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i])
                continue;
            TreeNode* parent = nullptr;
            if (parents[i] != 0) {
                parent = placed.value(parents[i]);
                if (!parent)
                    continue;
            }
            placed.insert(ids[i], AddChildNode(parent, std::move(nodes[i])));
            moved = true;
        }
    }
}

QSqlQuery TRowsModel::Query(const QString& sql) {
    return m_dm.query(sql);
}
