/*
 * Loads the inspector's table descriptions from Tables_properties joined with Fields_properties,
 * numbers their value fields and builds their SELECT. The descriptions are kept for the run in one
 * static cache: a deque of descriptions, a map from table id to deque position, and the set of
 * positions whose value lists are still unread. GetTableIndexWithoutLists loads and appends a
 * description. GetTableIndex also reads the pending lists, and any other reader must call
 * SetValueListsRead. ClearTableDefs empties all three parts together.
 */
#include "InspectorMeta.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "HSDialogs.h"
#include "ValueListCache.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <deque>

namespace {

// A deque keeps references to existing elements valid across push_back, so references from
// TableDef survive later loads; they do not survive ClearTableDefs.
struct TTableCache {
    std::deque<TTableRec> tables; // references stay valid while descriptions are added
    QHash<int, int> indexById;    // table_id → index in `tables`
    QSet<int> listsPending;       // indexes whose value lists are not read yet
};

// The single function-local instance shared by every function below.
TTableCache& cache() {
    static TTableCache c;
    return c;
}

// Throws when there is no current connection, before any statement is built.
TDM& dataModule() {
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    return *dm;
}

// Reads the columns of a metadata row by name; the positions are looked up once per query.
class TRowReader {
public:
    // The reader keeps a reference to the query, so it must not outlive it, and it reads the
    // current row each time.
    explicit TRowReader(const QSqlQuery& q) : m_query(q), m_record(q.record()) {}
    QVariant value(const char* column) {
        const QString name = QLatin1String(column);
        // A column's position is looked up once and remembered; a missing column is stored as −1
        // and reads as a null QVariant, so text gives "", flag gives false and small gives 0.
        auto it = m_positions.constFind(name);
        if (it == m_positions.constEnd())
            it = m_positions.insert(name, m_record.indexOf(name));
        return it.value() < 0 ? QVariant() : m_query.value(it.value());
    }
    QString text(const char* column) { return value(column).toString(); }
    QString trimmed(const char* column) { return text(column).trimmed(); }
    bool flag(const char* column) { return value(column).toInt() != 0; }
    // The int is cut to 16 bits by the cast.
    qint16 small(const char* column) { return static_cast<qint16>(value(column).toInt()); }

private:
    const QSqlQuery& m_query;
    QSqlRecord m_record;
    QHash<QString, int> m_positions;
};

// Reads one field row at the query's current position, column by column.
TFieldRec ReadField(TRowReader& q) {
    TFieldRec f;
    f.ANodeID = q.small("node_id");
    f.ANodeLevel = q.small("node_level");
    f.ANodeName = q.text("node_name");
    f.ANodeEd = q.text("node_ed");
    f.ATableAlias = q.trimmed("table_alias");
    f.AFieldName = q.trimmed("field_name");
    f.AFieldAlias = q.trimmed("field_alias");
    f.AListTable = q.trimmed("list_table");
    f.AListAlias = q.trimmed("list_alias");
    f.AListID = q.trimmed("list_id");
    f.AListField = q.trimmed("list_field");
    f.AIsField = q.flag("is_field");
    f.AIsPK = q.flag("is_PK");
    f.AIsNotNull = q.flag("is_notnull");
    f.AIsCalculated = q.flag("is_calculated");
    f.AIsProperty = q.flag("is_property");
    f.AIsReadOnly = q.flag("is_readonly");
    f.AIsInsOnly = q.flag("is_insonly");
    f.AValueKind = q.small("value_kind");
    f.AMaxLength = q.value("length").toInt();
    // The limits are read as whole 64-bit numbers and only then converted to double.
    f.AMinValue = static_cast<double>(q.value("min_value").toLongLong());
    f.AMaxValue = static_cast<double>(q.value("max_value").toLongLong());
    f.ADecPlaces = q.value("scale").toInt();
    f.AEditFormat = q.text("edit_format");
    f.ACastType = q.value("cast_type").toInt();
    f.AIsColumn = q.flag("is_column");
    f.AColCaption = q.text("col_caption");
    f.AColWight = q.small("col_wight");
    f.AColVertical = q.flag("col_vertical");
    f.AColFooter = q.small("col_footer");
    f.AColUnhidden = q.flag("col_unhidden");
    f.AColAlClick = q.flag("col_alclick");
    f.AColIsHide = q.flag("is_hide");
    return f;
}

bool HasValueList(const TFieldRec& f) {
    // A field has a list only when its kind is 61 to 100 and all four list names are given; for
    // example, kind 60 or an empty list_id gives none.
    return f.AValueKind >= 61 && f.AValueKind <= 100 && !f.AListTable.isEmpty() && !f.AListAlias.isEmpty() &&
           !f.AListID.isEmpty() && !f.AListField.isEmpty();
}

} // namespace

// Worked case: cast type 1, alias T, field F, length 0 gives "CAST(T.F AS CHAR(22)) AS F" and sets
// AMaxLength to 22. Otherwise the item is "T.F". A list alias and a list field add a second column
// ", L.N", named by AFieldAlias when it is given.
QString MakeSelectItem(TFieldRec& field) {
    QString item;
    if (field.ACastType == 1) {
        if (field.AMaxLength == 0)
            field.AMaxLength = 22;
        // Selected as text under the field's own name.
        item = Format(QStringLiteral("CAST(%s.%s AS CHAR(%d)) AS %s"),
                      {field.ATableAlias, field.AFieldName, field.AMaxLength, field.AFieldName});
    } else {
        item = field.ATableAlias + u'.' + field.AFieldName;
    }
    if (!field.AListAlias.isEmpty() && !field.AListField.isEmpty()) {
        item += QStringLiteral(", ") + field.AListAlias + u'.' + field.AListField;
        if (!field.AFieldAlias.isEmpty())
            item += QStringLiteral(" AS ") + field.AFieldAlias;
    }
    return item;
}

// Example: a group row, F1 without a list and F2 with one. The group gets −1 everywhere, F1 gets
// AVI 0 and column 0 with no text column, and F2 gets AVI 1, column 1 and text column 2. That
// makes AColumnsCount 3, AValuesCount 2 and AFieldsCount 3.
void MakeTableSelect(TTableRec& table, const QString& sqlInner) {
    QStringList items;
    int valueIndex = 0;
    int column = 0;
    for (TFieldRec& f : table.AFields) {
        if (!f.AIsField) {
            f.AVI = -1;
            f.AValueCol = -1;
            f.ATextCol = -1;
            continue;
        }
        f.AVI = valueIndex++;
        items << MakeSelectItem(f);
        f.AValueCol = column++;
        // The test must match the one in MakeSelectItem, which adds the display column, or the
        // column positions would drift.
        f.ATextCol = (!f.AListAlias.isEmpty() && !f.AListField.isEmpty()) ? column++ : -1;
    }
    table.ASQLItems = items.join(QStringLiteral(",\r\n"));
    // sqlInner is appended as given, after a line break.
    table.ASQLFrom = QStringLiteral("FROM ") + table.ATableName + u' ' + table.ATableAlias +
                     QStringLiteral("\r\n") + sqlInner;
    table.ASQLSelect =
        QStringLiteral("SELECT \r\n") + table.ASQLItems + QStringLiteral("\r\n") + table.ASQLFrom;
    table.AColumnsCount = column;
    table.AFieldsCount = static_cast<int>(table.AFields.size());
    table.AValuesCount = valueIndex;
}

// The description and its fields come with one query, the value lists of its coded fields with a
// second one.
TTableRec LoadTableDef(int tableId, bool withLists) {
    TDM& dm = dataModule();
    TTableRec table;
    table.ATableID = tableId;
    QString sqlInner;
    // The LEFT OUTER JOIN gives one row with null field columns for a table without fields; ORDER
    // BY node_id keeps the fields in node order.
    QSqlQuery q = dm.query(Format(
        QStringLiteral(
            "SELECT TP.table_name AS tp_table_name, TP.table_alias AS tp_table_alias, "
            "TP.table_note AS tp_table_note, TP.fixed_cols AS tp_fixed_cols, TP.SQL_inner AS tp_SQL_inner, "
            "TP.ins_role AS tp_ins_role, TP.edt_role AS tp_edt_role, TP.del_role AS tp_del_role, "
            "TP.editor_width AS tp_editor_width, TP.editor_height AS tp_editor_height, FP.*\r\n"
            "FROM Tables_properties TP LEFT OUTER JOIN Fields_properties FP ON (FP.table_id = "
            "TP.table_id)\r\n"
            "WHERE TP.table_id = %d\r\nORDER BY FP.node_id"),
        {tableId}));
    // MsgErrorAbortFmt throws, so nothing below runs for a missing description.
    if (!q.next())
        MsgErrorAbortFmt(QStringLiteral("Не найдено описание таблицы №%d"), {tableId});
    TRowReader row(q);
    table.ATableName = row.text("tp_table_name");
    table.ATableAlias = row.text("tp_table_alias");
    table.ATableNote = row.text("tp_table_note");
    table.AFixedCols = row.small("tp_fixed_cols");
    sqlInner = row.text("tp_SQL_inner");
    table.AInsRole = row.text("tp_ins_role");
    table.AEdtRole = row.text("tp_edt_role");
    table.ADelRole = row.text("tp_del_role");
    table.AEdtWidth = row.small("tp_editor_width");
    table.AEdtHeight = row.small("tp_editor_height");
    // A null node_id means the join found no field rows. Otherwise the do-while reads the row
    // already under the cursor first and then every further one.
    if (!row.value("node_id").isNull()) {
        do
            table.AFields << ReadField(row);
        while (q.next());
    }
    // The SELECT is built before the lists are collected, so AVI and the columns are set on the
    // fields it copies from.
    MakeTableSelect(table, sqlInner);
    for (const TFieldRec& f : std::as_const(table.AFields)) {
        if (f.AIsField && HasValueList(f))
            table.AValueLists << TValueListSource{f.AValueKind, f.AListTable, f.AListID, f.AListField,
                                                  f.AIsNotNull};
    }
    // Without lists, the sources are only recorded; whoever reads them later must clear the
    // pending mark.
    if (withLists)
        LoadValueLists(table.AValueLists);
    return table;
}

int GetTableIndexWithoutLists(int tableId) {
    TTableCache& c = cache();
    // A cached description is returned without touching the database, even while its lists are
    // still pending.
    const auto it = c.indexById.constFind(tableId);
    if (it != c.indexById.constEnd())
        return it.value();
    TTableRec table = LoadTableDef(tableId, false);
    // The pending mark is set only when the description has list sources at all.
    const bool pending = !table.AValueLists.isEmpty();
    c.tables.push_back(std::move(table));
    // The index is the position in the deque and stays valid until ClearTableDefs.
    const int index = static_cast<int>(c.tables.size()) - 1;
    c.indexById.insert(tableId, index);
    if (pending)
        c.listsPending.insert(index);
    return index;
}

int GetTableIndex(int tableId) {
    const int index = GetTableIndexWithoutLists(tableId);
    // The lists are loaded into the cached description and the mark is cleared, so later calls
    // skip this step.
    if (ValueListsPending(index)) {
        LoadValueLists(TableDef(index).AValueLists);
        SetValueListsRead(index);
    }
    return index;
}

bool ValueListsPending(int index) {
    return cache().listsPending.contains(index);
}

void SetValueListsRead(int index) {
    cache().listsPending.remove(index);
}

const TTableRec& TableDef(int index) {
    // at() throws std::out_of_range for an index outside the cache.
    return cache().tables.at(index);
}

// Afterwards, earlier indexes and references are stale, and new loads start again at index 0.
void ClearTableDefs() {
    cache().tables.clear();
    cache().indexById.clear();
    cache().listsPending.clear();
}
