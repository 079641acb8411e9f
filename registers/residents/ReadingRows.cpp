#include "ReadingRows.h"

#include "DataMod.h"
#include "Format.h"
#include "SQLUtils.h"
#include "VSTExport.h"
#include "VSTree.h"

#include <QSqlQuery>

#include <algorithm>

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
    if (xEmpty || yEmpty)
        return int(yEmpty) - int(xEmpty);
    if (x.kind == TExportCell::Number && y.kind == TExportCell::Number)
        return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    const bool xDate = x.kind == TExportCell::Date || x.kind == TExportCell::DateTime;
    const bool yDate = y.kind == TExportCell::Date || y.kind == TExportCell::DateTime;
    if (xDate && yDate)
        return x.date < y.date ? -1 : (x.date > y.date ? 1 : 0);
    return QString::localeAwareCompare(x.text, y.text);
}

QHash<qint64, QString> ReadingFlags(std::vector<TReadingSample> samples) {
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
            if (usual.size() >= 2) {
                std::vector<double> sorted = usual;
                std::sort(sorted.begin(), sorted.end());
                const size_t n = sorted.size();
                const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
                if (consumption > 3 * median)
                    marks << QStringLiteral("Скачок расхода");
            }
            usual.push_back(consumption);
        }
        if (!marks.isEmpty())
            flags.insert(r.id, marks.join(QStringLiteral(", ")));
    }
    return flags;
}

QString ReadingHistorySQL(const QString& orgINN, int typeKey, const QDate& after) {
    QString sql = Format(
        QStringLiteral("SELECT CN.evid_id, CN.account_id, CN.ctype_id, CN.count_num, CN.evid_date, "
                       "CN.evid_value, CN.prev_value\r\nFROM Counters_evid CN\r\nWHERE CN.org_inn = %s"),
        {StrToSQL(orgINN)});
    if (typeKey != 0)
        sql += Format(QStringLiteral(" AND CN.ctype_id = %d"), {typeKey});
    if (after.isValid())
        sql += Format(QStringLiteral(" AND CN.evid_date >= %s"), {DateToSQL(after.addYears(-1))});
    return sql;
}

std::vector<TReadingSample> LoadReadingHistory(const QString& orgINN, int typeKey, const QDate& after) {
    QSqlQuery q = TDM::current()->query(ReadingHistorySQL(orgINN, typeKey, after));
    std::vector<TReadingSample> samples;
    while (q.next()) {
        TReadingSample r;
        r.id = q.value(0).toLongLong();
        r.meter = q.value(1).toString() + u'|' + q.value(2).toString() + u'|' + q.value(3).toString();
        r.date = q.value(4).toDateTime();
        r.value = q.value(5).toDouble();
        r.hasPrev = !q.value(6).isNull();
        r.prev = q.value(6).toDouble();
        samples.push_back(std::move(r));
    }
    return samples;
}
