#pragma once

#include "InspectorMeta.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QSqlQuery;

class TVSTree;
class TreeNode;

// The table mode of the record inspector: every result row of a description's SELECT is one grid
// row, every field marked as a column one grid column.

// Node data of a table-grid row.
struct TTablRec {
    qint16 ALevel = 0;
    bool AGRStart = false; // the row starts a group (a line is drawn along its top)
    TValuesRec AValues;
};

// The statement of LoadTableRows: the description's SELECT, then "WHERE <condition>" and
// "ORDER BY <order>" on lines of their own when given.
QString MakeTableRowsSQL(const TTableRec& table, const QString& condition, const QString& orderBy);

// Creates one column per column field of the description (loaded on first use): caption (with the
// unit), width, the first fixed_cols columns fixed, clickable and hidden as the metadata says,
// numbers right-aligned and dates centred. Hands the grid's texts and backgrounds to the table
// rules below.
void BuildTableColumns(TVSTree* tree, int tableId);

// Fills the grid with the rows of the description's SELECT (top-level rows, level 0): dates in the
// field's edit format, yes/no as "1"/"0", display texts of coded values.
void LoadTableRows(TVSTree* tree, int tableId, const QString& condition, int level, const QString& orderBy);
// The same from the rows of a query whose first columns are those of the description's SELECT:
// a row goes to the grid when `isGridRow` (if given) says so.
void LoadTableRows(TVSTree* tree, const TTableRec& table, QSqlQuery& query,
                   const std::function<bool(const QSqlQuery&)>& isGridRow = {});

// The field shown in a grid column, or −1.
int TableColumnField(const TVSTree* tree, int column);
// The text of a cell: the display text of the field's value when it has one, else the value.
QString TableCellText(const TFieldRec& field, const TTablRec& row);
// The background of a cell: selected or focused rows RGB(151, 183, 236), else the sorted column
// RGB(246, 246, 246), else rows with an even index (the first, the third…) RGB(248, 248, 248); a
// row below the top level takes the parity of its top-level row. Invalid: the default.
QColor TableCellBackground(const TVSTree* tree, const TreeNode& node, int column);

// What BuildTableColumns keeps with the grid: the description and the field of every column.
class TVSTTableGrid : public QObject {
    Q_OBJECT
public:
    TVSTTableGrid(TVSTree* tree, int tableIdx);

    static TVSTTableGrid* Of(const TVSTree* tree);
    int TableIdx() const { return FTableIdx; }
    QVector<int>& ColumnFields() { return FColumnFields; }
    const QVector<int>& ColumnFields() const { return FColumnFields; }

private:
    int FTableIdx;
    QVector<int> FColumnFields;
};
