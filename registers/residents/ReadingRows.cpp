/*
 * Loads meter readings into a tree table and marks the suspicious ones. One statement joins, with
 * UNION ALL, the selected readings shown in the table and a history of readings of the same
 * accounts, which starts a year earlier and only feeds the marks. The row callback passed to
 * LoadTableRows returns true for selection rows and collects every other row as a sample.
 * ReadingFlags compares each sample with the earlier readings of its meter and returns the mark
 * texts keyed by reading id. CompareTableCells orders the cells of a table column.
 */
#include "ReadingRows.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "SQLUtils.h"
#include "VSTExport.h"
#include "VSTInspectorTable.h"
#include "VSTree.h"

#include <QSqlQuery>

#include <algorithm>

// A typeKey of 0 takes every type, and an invalid date sets no lower bound.
QString ReadingsCondition(const QString& orgINN, int typeKey, const QDate& after) {
    QString condition = Format(QStringLiteral("CN.org_inn = %s"), {StrToSQL(orgINN)});
    if (typeKey != 0)
        condition += Format(QStringLiteral(" AND CN.ctype_id = %d"), {typeKey});
    if (after.isValid())
        condition += Format(QStringLiteral(" AND CN.evid_date >= %s"), {DateToSQL(after)});
    return condition;
}

int CompareTableCells(const TVSTree* tree, const TreeNode& a, const TreeNode& b, int column) {
    const TExportCell x = ExportCell(tree, a, column);
    const TExportCell y = ExportCell(tree, b, column);
    const bool xEmpty = x.text.isEmpty();
    const bool yEmpty = y.text.isEmpty();
    // An empty cell sorts first: when x alone is empty the result is 0 - 1 = -1. Two empty cells
    // are equal.
    if (xEmpty || yEmpty)
        return int(yEmpty) - int(xEmpty);
    if (x.kind == TExportCell::Number && y.kind == TExportCell::Number)
        return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    const bool xDate = x.kind == TExportCell::Date || x.kind == TExportCell::DateTime;
    const bool yDate = y.kind == TExportCell::Date || y.kind == TExportCell::DateTime;
    if (xDate && yDate)
        return x.date < y.date ? -1 : (x.date > y.date ? 1 : 0);
    // Cells of different kinds, a number against a date for example, are compared as text.
    return QString::localeAwareCompare(x.text, y.text);
}

QHash<qint64, QString> ReadingFlags(std::vector<TReadingSample> samples) {
    // After sorting, the readings of each meter are consecutive and in time order; the id settles
    // equal dates.
    std::stable_sort(samples.begin(), samples.end(), [](const TReadingSample& a, const TReadingSample& b) {
        return a.meter != b.meter ? a.meter < b.meter : (a.date != b.date ? a.date < b.date : a.id < b.id);
    });
    QHash<qint64, QString> flags;
    std::vector<double> usual; // the meter's positive consumptions so far
    for (size_t i = 0; i < samples.size(); ++i) {
        const TReadingSample& r = samples[i];
        const bool sameMeter = i > 0 && samples[i - 1].meter == r.meter;
        if (!sameMeter)
            usual.clear();
        // The stored previous value is preferred; without it the meter's earlier reading is used.
        // The first reading of a meter that has neither gets no mark.
        double previous = 0;
        if (r.hasPrev)
            previous = r.prev;
        else if (sameMeter)
            previous = samples[i - 1].value;
        else
            continue;
        const double consumption = r.value - previous;
        QStringList marks;
        if (consumption < 0)
            marks << QStringLiteral("Меньше предыдущих");
        else if (consumption == 0)
            marks << QStringLiteral("Нулевой расход");
        else {
            // A jump needs at least two earlier positive consumptions. With 10, 20 and 30 the
            // median is 20, so a consumption of 70 (more than 60) is marked; with 10 and 20 the
            // median is 15 and the threshold is 45.
            if (usual.size() >= 2) {
                std::vector<double> sorted = usual;
                std::sort(sorted.begin(), sorted.end());
                const size_t n = sorted.size();
                const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
                if (consumption > 3 * median)
                    marks << QStringLiteral("Скачок расхода");
            }
            // A jump is also added, so it raises the median for later readings. Zero and negative
            // consumptions never enter it.
            usual.push_back(consumption);
        }
        if (!marks.isEmpty())
            flags.insert(r.id, marks.join(QStringLiteral(", ")));
    }
    return flags;
}

namespace {

// The columns of TReadingSample, in its order.
const QString SampleColumns = QStringLiteral(
    "CN.evid_id, CN.account_id, CN.ctype_id, CN.count_num, CN.evid_date, CN.evid_value, CN.prev_value");
constexpr int SampleColumnCount = 7;

// Nulls(3) gives "NULL, NULL, NULL"; it pads each part of the UNION to the same column count.
QString Nulls(int count) {
    QStringList nulls;
    for (int i = 0; i < count; ++i)
        nulls << QStringLiteral("NULL");
    return nulls.join(QStringLiteral(", "));
}

TReadingSample ReadSample(const QSqlQuery& q, int column) {
    TReadingSample r;
    r.id = q.value(column).toLongLong();
    // The meter key joins account, type and number, so the same counter number under another
    // account counts as a different meter.
    r.meter = q.value(column + 1).toString() + u'|' + q.value(column + 2).toString() + u'|' +
              q.value(column + 3).toString();
    r.date = q.value(column + 4).toDateTime();
    r.value = q.value(column + 5).toDouble();
    r.hasPrev = !q.value(column + 6).isNull();
    // When prev_value is NULL, hasPrev is false and prev reads as 0, which ReadingFlags then
    // ignores.
    r.prev = q.value(column + 6).toDouble();
    return r;
}

} // namespace

namespace {

// The description's SELECT of the selection, a column 1 and empty sample columns after its own,
// ordered by account and type.
QString SelectionPart(const TTableRec& table, const QString& selection) {
    // The row carries the description's columns, then 1 as the in-selection flag, then NULLs in
    // place of the sample columns. Its width is AColumnsCount + 1 + 7, the same as a history row.
    return QStringLiteral("SELECT \r\n") + table.ASQLItems + QStringLiteral(",\r\n1, ") +
           Nulls(SampleColumnCount) + QStringLiteral("\r\n") + table.ASQLFrom + QStringLiteral("\r\nWHERE ") +
           selection + QStringLiteral("\r\nORDER BY CN.account_id, CN.ctype_id");
}

} // namespace

QString ReadingSelectionSQL(const TTableRec& table, const QString& orgINN, int typeKey, const QDate& after) {
    const QString selection = ReadingsCondition(orgINN, typeKey, after);
    // The marks of a reading depend on the readings of its meter only: the history is that of the
    // accounts with a reading of the selection, none when there is none.
    const QString history =
        QStringLiteral("SELECT ") + Nulls(table.AColumnsCount) + QStringLiteral(", 0 AS in_selection, ") +
        SampleColumns + QStringLiteral("\r\nFROM Counters_evid CN\r\nWHERE ") +
        ReadingsCondition(orgINN, typeKey, after.isValid() ? after.addYears(-1) : QDate()) +
        QStringLiteral("\r\nAND CN.account_id IN (SELECT CN.account_id FROM Counters_evid CN WHERE ") +
        selection + u')';
    // A part of a UNION keeps its ORDER BY only with a LIMIT.
    return history + QStringLiteral("\r\nUNION ALL\r\n(") + SelectionPart(table, selection) +
           QStringLiteral("\r\nLIMIT 18446744073709551615)");
}

QString ReadingsOnlySQL(const TTableRec& table, const QString& orgINN, int typeKey, const QDate& after) {
    return SelectionPart(table, ReadingsCondition(orgINN, typeKey, after));
}

TReadingsLoad LoadReadings(TVSTree* tree, int tableId, const QString& orgINN, int typeKey,
                           const QDate& after) {
    // A missing connection is reported as an error before any statement is built.
    const TTableRec& table = GetTableDef(tableId);
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    TReadingsLoad load;
    QSqlQuery query;
    try {
        query = dm->query(ReadingSelectionSQL(table, orgINN, typeKey, after));
    } catch (const EDatabaseError& e) {
        // The history reads the portal's own table of readings; where the description reads
        // another one, the readings still come, without marks.
        load.marksError = e.message();
        // The fallback statement has no history rows, so no samples are collected and the flags
        // come back empty, with marksError set.
        query = dm->query(ReadingsOnlySQL(table, orgINN, typeKey, after));
    }
    // The flag column comes right after the description's columns, and the seven sample columns
    // follow it.
    const int flag = table.AColumnsCount;
    std::vector<TReadingSample> history;
    LoadTableRows(tree, table, query, [&](const QSqlQuery& q) {
        if (q.value(flag).toInt() != 0)
            return true;
        history.push_back(ReadSample(q, flag + 1));
        return false;
    });
    load.flags = ReadingFlags(std::move(history));
    return load;
}
