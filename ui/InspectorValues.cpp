/*
 * Moves the inspector's values between result rows, display text and SQL literals, and saves them.
 * A row is read through its description's SELECT; while the value lists are unread, one UNION ALL
 * statement brings the row and the lists together. Values are indexed by each field's AVI. Saving
 * compares the current values with the loaded copy, updates only the changed fields of the row
 * found by the loaded key values, and then makes the loaded copy equal to the current one.
 */
#include "InspectorValues.h"

#include "DataMod.h"
#include "Errors.h"
#include "NumberText.h"
#include "SQLUtils.h"
#include "VSTDateBox.h"
#include "ValueListCache.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Only ASCII A–Z is lowered; every other character, Cyrillic included, is compared as it is.
QChar LatinLower(QChar c) {
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// Matches "12", "-3.5", ".5", "1." and "1e3"; "1,5" and "" do not match.
bool IsNumberText(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    return number.match(text).hasMatch();
}

// A value at exactly 00:00:00 shows the date only, and an invalid one gives "".
QString DateText(const QDateTime& value) {
    if (!value.isValid())
        return {};
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

// Lengths must agree, and each character must be equal after LatinLower: "abc" equals "ABC", while
// Cyrillic letters differing in case do not.
bool SameValue(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (LatinLower(a.at(i)) != LatinLower(b.at(i)))
            return false;
    }
    return true;
}

// The display text of a coded value comes first; kinds 3 and 4 go through NumberDisplayText;
// anything else shows the raw value.
QString ValueDisplayText(const TValueRec& value, int valueKind) {
    if (!value.AFieldText.isEmpty())
        return value.AFieldText;
    if (valueKind == 3 || valueKind == 4)
        return NumberDisplayText(value.AFieldValue);
    return value.AFieldValue;
}

QString ValueToSQL(const QString& value, int valueKind) {
    // An empty value always becomes unquoted null, whatever its kind.
    if (value.isEmpty())
        return QStringLiteral("null");
    switch (valueKind) {
    case 1:
    case 10:
        return StrToSQL(value);
    case 2:
        return BoolToSQL(VarToBoolDef(value));
    case 3:
    case 4:
        return DecStrToSQL(value);
    case 6:
        return DateToSQL(VarToDateDef(value));
    default:
        // Keys of coded values and anything else: pasted unquoted only when it is a number.
        return IsNumberText(value) ? value : StrToSQL(value);
    }
}

// The text is split at the first '|' only: "5 | Five" gives {"5", "Five"}. Text without a bar
// gives the trimmed value and an empty display text.
TValueRec SplitNewText(const QString& text) {
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return {text.trimmed(), QString()};
    return {text.left(bar).trimmed(), text.mid(bar + 1).trimmed()};
}

// Returns false and leaves the value untouched when both parts are already equal.
bool ApplyNewText(TValueRec& value, const QString& text) {
    const TValueRec split = SplitNewText(text);
    if (split.AFieldValue == value.AFieldValue && split.AFieldText == value.AFieldText)
        return false;
    value = split;
    return true;
}

namespace {

bool IsStoredField(const TFieldRec& f, const TValuesRec& current, const TValuesRec& loaded) {
    // Calculated fields and fields whose AVI lies outside either list are left out of the SET and
    // the WHERE.
    return f.AIsField && !f.AIsCalculated && f.AVI >= 0 && f.AVI < current.size() && f.AVI < loaded.size();
}

// The key fields with their loaded values: the row that was loaded.
QString LoadedKeyCondition(const TTableRec& table, const TValuesRec& current, const TValuesRec& loaded) {
    // The loaded values are used, so the WHERE finds the row as it was read even after its key was
    // edited. The result is empty when the description has no key field.
    QStringList where;
    for (const TFieldRec& f : table.AFields) {
        if (f.AIsPK && IsStoredField(f, current, loaded))
            where << f.AFieldName + QStringLiteral(" = ") +
                         ValueToSQL(loaded.at(f.AVI).AFieldValue, f.AValueKind);
    }
    return where.join(QStringLiteral(" AND "));
}

} // namespace

// Only fields that differ by SameValue go into SET. No UPDATE is built when nothing changed or no
// key condition exists, so the statement never lacks a WHERE.
QString MakeInspectorUpdateSQL(const TTableRec& table, const TValuesRec& current, const TValuesRec& loaded) {
    QStringList set;
    for (const TFieldRec& f : table.AFields) {
        if (!IsStoredField(f, current, loaded))
            continue;
        const QString& now = current.at(f.AVI).AFieldValue;
        if (!SameValue(now, loaded.at(f.AVI).AFieldValue))
            set << f.AFieldName + QStringLiteral(" = ") + ValueToSQL(now, f.AValueKind);
    }
    const QString where = LoadedKeyCondition(table, current, loaded);
    if (set.isEmpty() || where.isEmpty())
        return {};
    return QStringLiteral("UPDATE ") + table.ATableName + QStringLiteral(" SET \r\n") +
           set.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\nWHERE ") + where;
}

bool SaveInspectorValues(int tableId, const TValuesRec& current, TValuesRec& loaded) {
    const TTableRec& table = GetTableDef(tableId);
    const QString sql = MakeInspectorUpdateSQL(table, current, loaded);
    // Nothing to save: the loaded copy is left as it is.
    if (sql.isEmpty())
        return false;
    if (ExecSQLRowCount(sql) == 0) {
        // The server counts rows whose values changed: none also when the values were already
        // stored. Only a row that is gone leaves the changes unsaved.
        TDM* dm = TDM::current();
        QSqlQuery found =
            dm->query(QStringLiteral("SELECT 1 FROM ") + table.ATableName + QStringLiteral(" WHERE ") +
                      LoadedKeyCondition(table, current, loaded) + QStringLiteral(" LIMIT 1"));
        if (!found.next())
            throw EDomarixError(QStringLiteral(
                "Изменения не сохранены: запись не найдена в базе данных (возможно, она удалена)"));
    }
    // From now on the current values count as stored, so the next comparison finds no changes.
    CopyValues(current, loaded);
    return true;
}

void CopyValues(const TValuesRec& source, TValuesRec& destination) {
    // detach gives the destination its own data instead of sharing it implicitly with the source.
    destination = source;
    destination.detach();
}

QString ReadFieldValue(const QVariant& value, int valueKind, const QString& dateFormat) {
    // Kind 2 is handled before the null test, so a null boolean reads as "0".
    if (valueKind == 2) {
        const QString text = value.toString();
        return (text == QLatin1String("True") || text == QLatin1String("1") || text == QLatin1String("true"))
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    }
    if (value.isNull())
        return {};
    if (valueKind == 6) {
        QDateTime dt;
        // A QDate is given the time 00:00, so DateText shows it without a time; other types fall
        // through to the code below.
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        if (dt.isValid())
            return dateFormat.isEmpty() ? DateText(dt) : dt.toString(TVSTDateBox::QtFormat(dateFormat));
    }
    if ((valueKind == 3 || valueKind == 4) &&
        (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)) {
        // The shortest text that reads back as the same double, in fixed notation with a point.
        QString text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        // Negative zero is written as "0".
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return value.toString();
}

void ReadRowValues(const TTableRec& table, const QSqlQuery& query, TValuesRec& values, bool formatDates) {
    // The list is reset to AValuesCount empty entries, so fields skipped below keep an empty value
    // and text.
    values = TValuesRec(table.AValuesCount);
    for (const TFieldRec& f : table.AFields) {
        if (!f.AIsField || f.AIsCalculated || f.AVI < 0)
            continue;
        TValueRec& v = values[f.AVI];
        v.AFieldValue =
            ReadFieldValue(query.value(f.AValueCol), f.AValueKind, formatDates ? f.AEditFormat : QString());
        if (f.ATextCol >= 0)
            v.AFieldText = query.value(f.ATextCol).toString();
    }
}

bool LoadInspectorRow(const TTableRec& table, const QString& condition, TValuesRec& values) {
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    // The condition is appended after WHERE as the caller gives it.
    QSqlQuery query = dm->query(table.ASQLSelect + QStringLiteral("\r\nWHERE ") + condition);
    // With no row, the values are reset to empty entries of the right count and false is returned.
    if (!query.next()) {
        values = TValuesRec(table.AValuesCount);
        return false;
    }
    ReadRowValues(table, query, values);
    return true;
}

bool LoadInspectorRowAndLists(int tableIdx, const QString& condition, TValuesRec& values) {
    const TTableRec& table = TableDef(tableIdx);
    // Once the lists are read, a plain row load suffices.
    if (!ValueListsPending(tableIdx))
        return LoadInspectorRow(table, condition, values);
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    TValueListRows lists(table.AValueLists);
    // The list rows have the kind in the first column after the row's own: never null.
    const int kindColumn = table.AColumnsCount;
    // The row's SELECT adds three NULL columns so that it has as many columns as the list SELECTs,
    // which are padded with one "NULL, " per row column. For example, AColumnsCount 3 gives the
    // prefix "NULL, NULL, NULL, ".
    const QStringList sql =
        QStringList{QStringLiteral("SELECT \r\n") + table.ASQLItems +
                    QStringLiteral(",\r\nNULL AS list_kind, NULL AS list_id, NULL AS list_text\r\n") +
                    table.ASQLFrom + QStringLiteral("\r\nWHERE ") + condition} +
        lists.Selects(QStringLiteral("NULL, ").repeated(kindColumn));
    QSqlQuery query = dm->query(sql.join(QStringLiteral("\r\nUNION ALL\r\n")));
    bool found = false;
    values = TValuesRec(table.AValuesCount);
    while (query.next()) {
        // A non-null kind marks a list row; the first row with a null kind is the record, and any
        // later such row is ignored.
        if (!query.isNull(kindColumn))
            lists.Add(query, kindColumn);
        else if (!found) {
            ReadRowValues(table, query, values);
            found = true;
        }
    }
    // The lists are stored and marked read even when the record was not found.
    lists.Store();
    SetValueListsRead(tableIdx);
    return found;
}
