/*
 * Sets up the table mode of the grid. BuildTableColumns creates the columns, records each column's
 * field in a TVSTTableGrid kept as a child of the tree, and installs text, background and painting
 * callbacks. LoadTableRows then runs the description's SELECT and appends one top-level row per
 * result row. The callbacks look the grid object up on every call, so a tree with no TVSTTableGrid
 * child shows empty texts.
 */
#include "VSTInspectorTable.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "InspectorValues.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QSqlQuery>

TVSTTableGrid::TVSTTableGrid(TVSTree* tree, int tableIdx) : QObject(tree), FTableIdx(tableIdx) {
    setObjectName(QStringLiteral("TableGrid"));
}

TVSTTableGrid* TVSTTableGrid::Of(const TVSTree* tree) {
    // Finds the first direct child of this type; a null tree gives nullptr.
    return tree ? tree->findChild<TVSTTableGrid*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString MakeTableRowsSQL(const TTableRec& table, const QString& condition, const QString& orderBy) {
    QString sql = table.ASQLSelect;
    // Condition and order are appended exactly as given, so condition "a = 1" and order "name" add
    // the lines "WHERE a = 1" and "ORDER BY name".
    if (!condition.isEmpty())
        sql += QStringLiteral("\r\nWHERE ") + condition;
    if (!orderBy.isEmpty())
        sql += QStringLiteral("\r\nORDER BY ") + orderBy;
    return sql;
}

int TableColumnField(const TVSTree* tree, int column) {
    const TVSTTableGrid* grid = TVSTTableGrid::Of(tree);
    // Gives −1 when the tree has no grid object or the column has no recorded field.
    if (!grid || column < 0 || column >= grid->ColumnFields().size())
        return -1;
    return grid->ColumnFields().at(column);
}

QString TableCellText(const TFieldRec& field, const TTablRec& row) {
    if (field.AVI < 0 || field.AVI >= row.AValues.size())
        return {};
    return ValueDisplayText(row.AValues.at(field.AVI), field.AValueKind);
}

QColor TableCellBackground(const TVSTree* tree, const TreeNode& node, int column) {
    // The order of precedence is selection or focus, then the sorted column, then stripes; an
    // invalid QColor leaves the default.
    if (tree->IsSelected(&node) || tree->FocusedNode() == &node)
        return QColor(151, 183, 236);
    if (column >= 0 && column == tree->SortColumn())
        return QColor(246, 246, 246);
    const TreeNode* top = &node;
    // Child rows take the index of their top-level row, so a group is striped as a whole; the
    // first top-level row, at index 0, is striped.
    while (top->Parent())
        top = top->Parent();
    if (top->Index() % 2 == 0)
        return QColor(248, 248, 248);
    return {};
}

void BuildTableColumns(TVSTree* tree, int tableId) {
    const int tableIdx = GetTableIndex(tableId);
    const TTableRec& table = TableDef(tableIdx);
    TVSTTableGrid* grid = TVSTTableGrid::Of(tree);
    if (!grid)
        grid = new TVSTTableGrid(tree, tableIdx);
    // Counts down over column fields only, so the first AFixedCols fields shown as columns are
    // fixed, whatever non-column fields lie between them.
    int fixed = table.AFixedCols;
    for (int i = 0; i < table.AFields.size(); ++i) {
        const TFieldRec& f = table.AFields.at(i);
        if (!f.AIsColumn)
            continue;
        const QString caption = f.ANodeEd.isEmpty()
                                    ? f.AColCaption
                                    : Format(QStringLiteral("%s, %s"), {f.AColCaption, f.ANodeEd});
        TVSTColumnOptions options = fixed > 0 ? VSTFixedColumnOptions : VSTColumnOptions;
        if (fixed > 0)
            --fixed;
        if (f.AColAlClick)
            options |= coAllowClick;
        // A hidden column is still created and mapped, so column positions keep matching
        // ColumnFields.
        if (f.AColIsHide)
            options &= ~TVSTColumnOptions(coVisible);
        Qt::Alignment alignment = Qt::AlignLeft;
        // Kinds 2 to 5 align right, kind 6 is centred, and all others align left.
        if (f.AValueKind >= 2 && f.AValueKind <= 5)
            alignment = Qt::AlignRight;
        else if (f.AValueKind == 6)
            alignment = Qt::AlignHCenter;
        AddVSTColumn(tree, f.AColWight, caption, 7, options, alignment);
        // Field indexes are recorded in the order the columns are added, which is how
        // TableColumnField maps a column to its field.
        grid->ColumnFields() << i;
    }
    TreeModel* m = tree->Model();
    m->OnGetText = [tree](const TreeNode& node, int column) {
        const TVSTTableGrid* g = TVSTTableGrid::Of(tree);
        const int field = TableColumnField(tree, column);
        if (!g || field < 0 || !node.Is<TTablRec>())
            return QString();
        return TableCellText(TableDef(g->TableIdx()).AFields.at(field), node.Rec<TTablRec>());
    };
    m->OnGetBackground = [tree](const TreeNode& node, int column) {
        return TableCellBackground(tree, node, column);
    };
    tree->OnAfterCellPaint = [](QPainter* painter, const TreeNode& node, int, const QRect& rect) {
        if (node.Is<TTablRec>() && node.Rec<TTablRec>().AGRStart)
            DrawTopLine(painter, rect);
    };
    // The background follows the focused and selected rows.
    QObject::connect(tree, &TVSTree::focusChanged, grid, [tree] { tree->viewport()->update(); });
}

void LoadTableRows(TVSTree* tree, int tableId, const QString& condition, int /*level*/,
                   const QString& orderBy) {
    const TTableRec& table = GetTableDef(tableId);
    TDM* dm = TDM::current();
    // Without a current connection, an EDomarixError is thrown before any query runs.
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery query = dm->query(MakeTableRowsSQL(table, condition, orderBy));
    LoadTableRows(tree, table, query);
}

void LoadTableRows(TVSTree* tree, const TTableRec& table, QSqlQuery& query,
                   const std::function<bool(const QSqlQuery&)>& isGridRow) {
    TreeModel* m = tree->Model();
    m->BeginUpdate();
    // If reading a row or the filter throws, EndUpdate still pairs BeginUpdate before the
    // exception goes on; rows already added stay.
    try {
        while (query.next()) {
            if (isGridRow && !isGridRow(query))
                continue;
            TTablRec row;
            ReadRowValues(table, query, row.AValues, true);
            // Every row is added at the top level.
            m->AddChild(nullptr, std::move(row));
        }
    } catch (...) {
        m->EndUpdate();
        throw;
    }
    m->EndUpdate();
}
