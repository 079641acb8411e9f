/*
 * Turns a TStoredRows description into SQL text and converts value texts between the database, the
 * user's typing and the screen. StoredText, TypedText, ShownText and ValueToSQL keep one text form
 * per kind, so values read, typed and written can be compared as strings. SelectSQL reads rows
 * within ScopeCondition. UpsertSQL, SaveRowSQL and DeleteSQL write one building's rows; the two
 * DELETEs take their unaliased scope from KeyScope. Every literal goes through StrToSQL, IntToSQL
 * or DecStrToSQL.
 */
#include "StoredRows.h"

#include "Errors.h"
#include "Format.h"
#include "NumberText.h"
#include "SQLUtils.h"
#include "TypedNumber.h"

#include <QRegularExpression>

// Only "" and "0" count as empty here, whatever the kind. A row with no value texts at all is
// empty.
bool TStoredRow::IsEmpty() const {
    for (const QString& v : values) {
        if (!v.isEmpty() && v != QLatin1String("0"))
            return false;
    }
    return true;
}

namespace StoredRows {

QString StoredText(TStoredKind kind, const QVariant& value) {
    switch (kind) {
    case TStoredKind::Amount:
        return StoredAmount(value).toString();
    case TStoredKind::WholeNumber:
        // NULL becomes "0", which is also what TypedText gives for an empty entry, so a stored and
        // a typed "no value" compare equal.
        return QString::number(value.isNull() ? 0 : value.toLongLong());
    case TStoredKind::Inn:
        // Surrounding spaces are dropped so an INN matches its typed form, and NULL gives "", the
        // INN's no value.
        return value.isNull() ? QString() : value.toString().trimmed();
    }
    return {};
}

QString TypedText(TStoredKind kind, const QString& typed) {
    switch (kind) {
    case TStoredKind::Amount:
        return TypedAmount(typed).toString();
    case TStoredKind::WholeNumber:
        return QString::number(TypedWholeNumber(typed));
    case TStoredKind::Inn: {
        // Matches exactly 10 or 12 digits; the regex is static so it is compiled once. The text is
        // trimmed before matching, an empty text passes as no value, and "12345" raises with the
        // text as typed.
        static const QRegularExpression inn(QStringLiteral("^\\d{10}(\\d{2})?$"));
        const QString t = typed.trimmed();
        if (!t.isEmpty() && !inn.match(t).hasMatch())
            throw EDomarixError(Format(QStringLiteral("\"%s\" не является ИНН"), {typed}));
        return t;
    }
    }
    return {};
}

bool IsNoValue(TStoredKind kind, const QString& text) {
    // For numbers both "" and "0" mean no value; for an INN only "" does.
    return kind == TStoredKind::Inn ? text.isEmpty() : (text.isEmpty() || text == QLatin1String("0"));
}

QString ShownText(const TStoredValue& value, const QString& text) {
    // A column's own display function wins even for no value, so it receives "" or "0" and must
    // handle them itself.
    if (value.shown)
        return value.shown(text);
    if (IsNoValue(value.kind, text))
        return {};
    // Only amounts are reformatted for display; whole numbers and INNs are shown as stored.
    return value.kind == TStoredKind::Amount ? NumberDisplayText(text) : text;
}

QString ValueToSQL(TStoredKind kind, const QString& text) {
    switch (kind) {
    case TStoredKind::Amount:
        // An empty amount is written as 0, its no value.
        return text.isEmpty() ? QStringLiteral("0") : DecStrToSQL(text);
    case TStoredKind::WholeNumber:
        // The text is parsed again, so "" writes 0 and a fraction such as "2.5" raises
        // EDomarixError instead of being written.
        return IntToSQL(TypedWholeNumber(text));
    case TStoredKind::Inn:
        return StrToSQL(text);
    }
    return {};
}

namespace {

// Quotes each HOUSEGUID for an IN list. An empty list gives "", so ScopeCondition adds the
// condition only when there are GUIDs.
QString GuidList(const QStringList& guids) {
    QStringList quoted;
    quoted.reserve(guids.size());
    for (const QString& g : guids)
        quoted << StrToSQL(g);
    return quoted.join(u',');
}

QString KeyList(const QList<qint32>& keys) {
    QStringList list;
    list.reserve(keys.size());
    for (qint32 k : keys)
        list << IntToSQL(k);
    return list.join(u',');
}

// The conditions of one building's (and year's) rows, unaliased.
QStringList KeyScope(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year) {
    // Columns carry no SR. prefix because the DELETE statements name the table without an alias.
    QStringList parts;
    if (rows.scope == TStoredScope::BuildingYear)
        parts << rows.yearColumn + QStringLiteral(" = ") + IntToSQL(year);
    if (!rows.orgColumn.isEmpty())
        parts << rows.orgColumn + QStringLiteral(" = ") + StrToSQL(orgInn);
    parts << rows.buildColumn + QStringLiteral(" = ") + StrToSQL(guid);
    return parts;
}

} // namespace

// Conditions come in the order organization, years, buildings. For example, a BuildingYear
// register with an org column, years {2024} and GUIDs {a, b} gives "SR.<org> = '<inn>' AND
// SR.<year> IN (2024) AND SR.<build> IN ('a','b')".
QString ScopeCondition(const TStoredRows& rows, const QString& orgInn, const QStringList& guids,
                       const QList<int>& years) {
    QStringList parts;
    if (!rows.orgColumn.isEmpty())
        parts << QStringLiteral("SR.") + rows.orgColumn + QStringLiteral(" = ") + StrToSQL(orgInn);
    if (rows.scope == TStoredScope::BuildingYear) {
        QStringList y;
        for (int year : years)
            y << IntToSQL(year);
        parts << QStringLiteral("SR.") + rows.yearColumn + QStringLiteral(" IN (") + y.join(u',') + u')';
    }
    if (!guids.isEmpty())
        parts << QStringLiteral("SR.") + rows.buildColumn + QStringLiteral(" IN (") + GuidList(guids) + u')';
    // "1 = 1" keeps the WHERE valid, and lets SelectSQL append " AND ...", when a Building
    // register without an org column gets no GUIDs, which selects every row.
    return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
}

// Readers index columns by position: building, year or 0, key, N values, N looked-up names,
// caption, which is 2N+4 columns. For ServiceOrgs (N = 1) that is HOUSEGUID, 0, function_id,
// org_PD_INN, LK0.org_name, SF.function_name.
QString SelectSQL(const TStoredRows& rows, const QString& orgInn, const QStringList& guids,
                  const QList<int>& years, const QList<qint32>& keys, bool forUpdate) {
    const bool yearly = rows.scope == TStoredScope::BuildingYear;
    QStringList columns{QStringLiteral("SR.") + rows.buildColumn,
                        yearly ? QStringLiteral("SR.") + rows.yearColumn : QStringLiteral("0"),
                        QStringLiteral("SR.") + rows.keyColumn};
    // The catalogue join comes first and is an INNER JOIN, so a stored row whose key is not in the
    // catalogue is not selected.
    QString joins = rows.catalogueJoin;
    for (size_t i = 0; i < rows.values.size(); ++i)
        columns << QStringLiteral("SR.") + rows.values[i].column;
    for (size_t i = 0; i < rows.values.size(); ++i) {
        const TStoredValue& v = rows.values[i];
        if (v.lookupTable.isEmpty()) {
            columns << QStringLiteral("NULL");
            continue;
        }
        // Each value index gets its own alias LK<i>, so two looked-up columns cannot clash. The
        // LEFT OUTER join keeps a row whose value has no catalogue entry, with a NULL name.
        const QString alias = QStringLiteral("LK") + QString::number(i);
        columns << alias + u'.' + v.lookupName;
        joins += QStringLiteral(" LEFT OUTER JOIN ") + v.lookupTable + u' ' + alias +
                 QStringLiteral(" ON (") + alias + u'.' + v.lookupKey + QStringLiteral(" = SR.") + v.column +
                 u')';
    }
    // A literal '' stands in for a missing caption so the column count never changes.
    columns << (rows.captionExpr.isEmpty() ? QStringLiteral("''") : rows.captionExpr);
    QString where = ScopeCondition(rows, orgInn, guids, years);
    if (!keys.isEmpty())
        where += QStringLiteral(" AND SR.") + rows.keyColumn + QStringLiteral(" IN (") + KeyList(keys) + u')';
    if (!rows.catalogueCondition.isEmpty())
        where += QStringLiteral(" AND ") + rows.catalogueCondition;
    // Ordering groups each building's rows together, then by year and key, so a reader can walk
    // one building at a time.
    QString order = QStringLiteral("SR.") + rows.buildColumn;
    if (yearly)
        order += QStringLiteral(", SR.") + rows.yearColumn;
    order += QStringLiteral(", SR.") + rows.keyColumn;
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           rows.table + QStringLiteral(" SR ") + joins + QStringLiteral(" WHERE ") + where +
           QStringLiteral(" ORDER BY ") + order + (forUpdate ? QStringLiteral(" FOR UPDATE") : QString());
}

// The column order is year, organization, building, key, values. `fixed` holds the literals of the
// first three, and each tuple adds its key and value literals. A row with fewer value texts than
// columns gets "" for the rest (0 for numbers), and extra texts are ignored.
QString UpsertSQL(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year,
                  const std::vector<TStoredRow>& data, bool keepExisting) {
    QStringList columns;
    QStringList fixed;
    if (rows.scope == TStoredScope::BuildingYear) {
        columns << rows.yearColumn;
        fixed << IntToSQL(year);
    }
    if (!rows.orgColumn.isEmpty()) {
        columns << rows.orgColumn;
        fixed << StrToSQL(orgInn);
    }
    columns << rows.buildColumn << rows.keyColumn;
    fixed << StrToSQL(guid);
    for (const TStoredValue& v : rows.values)
        columns << v.column;
    QStringList tuples;
    tuples.reserve(qsizetype(data.size()));
    for (const TStoredRow& r : data) {
        QStringList t = fixed;
        t << IntToSQL(r.key);
        for (size_t i = 0; i < rows.values.size(); ++i)
            t << ValueToSQL(rows.values[i].kind, i < size_t(r.values.size()) ? r.values[int(i)] : QString());
        tuples << u'(' + t.join(QStringLiteral(", ")) + u')';
    }
    QStringList updates;
    // ON DUPLICATE KEY UPDATE needs at least one assignment. Assigning the key to itself leaves an
    // existing row untouched while new keys are still inserted.
    if (keepExisting) {
        updates << rows.keyColumn + QStringLiteral(" = ") + rows.keyColumn;
    } else {
        // Otherwise every value column takes the incoming value through VALUES().
        for (const TStoredValue& v : rows.values)
            updates << v.column + QStringLiteral(" = VALUES(") + v.column + u')';
    }
    return QStringLiteral("INSERT INTO ") + rows.table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
           tuples.join(QStringLiteral(", ")) + QStringLiteral(" ON DUPLICATE KEY UPDATE ") +
           updates.join(QStringLiteral(", ")) + u';';
}

// Upserts unless the register deletes empty rows and this row is empty. For example, a ServiceOrgs
// row whose organization was cleared becomes "DELETE FROM Serv_PD WHERE HOUSEGUID = '<guid>' AND
// function_id = <key>;", with no org or year condition because that register has neither.
QString SaveRowSQL(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year,
                   const TStoredRow& row) {
    if (!rows.emptyDeleted || !row.IsEmpty())
        return UpsertSQL(rows, orgInn, guid, year, {row}, false);
    QStringList parts = KeyScope(rows, orgInn, guid, year);
    parts << rows.keyColumn + QStringLiteral(" = ") + IntToSQL(row.key);
    return QStringLiteral("DELETE FROM ") + rows.table + QStringLiteral(" WHERE ") +
           parts.join(QStringLiteral(" AND ")) + u';';
}

QString DeleteSQL(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year,
                  const QList<qint32>& keys) {
    QStringList parts = KeyScope(rows, orgInn, guid, year);
    // The keys are added to the same one-building scope as SaveRowSQL's DELETE, so only that
    // building's (and year's) rows are removed.
    parts << rows.keyColumn + QStringLiteral(" IN (") + KeyList(keys) + u')';
    return QStringLiteral("DELETE FROM ") + rows.table + QStringLiteral(" WHERE ") +
           parts.join(QStringLiteral(" AND ")) + u';';
}

} // namespace StoredRows
