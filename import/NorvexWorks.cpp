/*
 * Reads from the Norvex database the works done on a set of buildings in one month and turns the
 * result into grid rows. ServedBuildingGuids takes the GUIDs of the buildings whose org_UO_inn is
 * the organization's INN from the program's own database, along with their building codes.
 * NorvexWorksSQL puts those GUIDs into an IN list and adds a month filter. ReadNorvexWorks runs
 * that statement on a TNorvexConnection and copies the twelve WorkFields columns, found by name,
 * into each row in grid order. DM.org_PD_id is selected and grouped on, but it is not among the
 * WorkFields, so it never reaches the grid.
 */
#include "NorvexWorks.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "NorvexConnection.h"
#include "SQLUtils.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The result columns, in the order of the grid.
const char* const WorkFields[] = {"HOUSEGUID",   "location",     "INN",          "organization_name",
                                  "facility_id", "measure_id",   "measure_name", "measure_ed",
                                  "fact_value",  "measure_ed_2", "fact_value_2", "FS"};

} // namespace

// Each GUID is quoted by StrToSQL and put on a line of its own; for example, two GUIDs give the
// first quoted value, a comma, CRLF, then the second.
QString NorvexGuidList(const QStringList& guids) {
    QStringList items;
    items.reserve(guids.size());
    for (const QString& g : guids)
        items << StrToSQL(g);
    return items.join(QStringLiteral(",") + CRLF);
}

// Only the year and the month of `month` are used, so any day of March gives YEAR = that year AND
// MONTH = 3. The three values are summed per group, and every other selected column appears in
// GROUP BY.
QString NorvexWorksSQL(const QStringList& guids, const QDate& month) {
    const QStringList lines{
        QStringLiteral("SELECT"),
        QStringLiteral("BL.HOUSEGUID, BV.location,"),
        QStringLiteral("DM.org_PD_id, OG.INN, OG.organization_name,"),
        QStringLiteral("MS.facility_id, MS.measure_id, MS.measure_name, MS.measure_ed, MS.measure_ed_2,"),
        QStringLiteral("SUM(VT.fact_value) AS fact_value,"),
        QStringLiteral("SUM(VT.fact_value_2) AS fact_value_2,"),
        QStringLiteral("SUM(VT.cost_SM3) AS FS"),
        QStringLiteral("FROM Demands DM"),
        QStringLiteral("INNER JOIN Organizations  OG ON (DM.org_PD_id = OG.organization_id)"),
        QStringLiteral("INNER JOIN Objects        OB ON (DM.demand_id = OB.demand_id)"),
        QStringLiteral("INNER JOIN Buildings      BL ON (OB.build_id  = BL.build_id)"),
        QStringLiteral("INNER JOIN Build_view     BV ON (OB.build_id  = BV.build_id)"),
        QStringLiteral("INNER JOIN Sections       SC ON ((OB.demand_id = SC.demand_id) AND (OB.object_id = "
                       "SC.object_id))"),
        QStringLiteral("INNER JOIN View_totals    VT ON ((SC.demand_id = VT.demand_id) AND (SC.object_id = "
                       "VT.object_id) AND (SC.section_id = VT.section_id))"),
        QStringLiteral("INNER JOIN Measures       MS ON (SC.measure_id = MS.measure_id)"),
        QStringLiteral("WHERE BL.HOUSEGUID IN(") + NorvexGuidList(guids) + u')',
        Format(QStringLiteral("AND (YEAR(DM.fact_date) = %d AND MONTH(DM.fact_date) = %d)"),
               {YearOfDate(month), MonthOfDate(month)}),
        QStringLiteral("GROUP BY"),
        QStringLiteral("BL.HOUSEGUID, BV.location,"),
        QStringLiteral("DM.org_PD_id, OG.INN, OG.organization_name,"),
        QStringLiteral("MS.facility_id, MS.measure_id, MS.measure_name, MS.measure_ed,  MS.measure_ed_2"),
        QStringLiteral("ORDER BY BV.location, OG.INN, MS.facility_id, MS.measure_id"),
    };
    return lines.join(CRLF);
}

// Throws when there is no current TDM. `codes` may be null; when it is given, a building with a
// null build_index_2 gets no entry.
QStringList ServedBuildingGuids(const QString& orgINN, QHash<QString, QString>* codes) {
    TDM* dm = TDM::current();
    if (!dm)
        throw EDatabaseError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery q = dm->query(QStringList{QStringLiteral("SELECT"), QStringLiteral("HOUSEGUID, build_index_2"),
                                        QStringLiteral("FROM Buildings"),
                                        QStringLiteral("WHERE org_UO_inn = ") + StrToSQL(orgINN)}
                                .join(CRLF));
    QStringList guids;
    while (q.next()) {
        guids << q.value(0).toString();
        // A GUID that comes twice stays twice in the list, while its code entry is overwritten by
        // the later row's value.
        if (codes && !q.value(1).isNull())
            codes->insert(guids.last(), q.value(1).toString());
    }
    return guids;
}

// Numbers come as the server gives them; a decimal keeps its point, without trailing zeros.
static QString fieldText(const QVariant& v) {
    // A null value gives an empty text. A double is printed with four decimals, and then the
    // trailing zeros and a point left bare are removed: 12.5 gives "12.5000", then "12.5", and
    // 100.0 gives "100.0000", then "100". Any other type comes through toString.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return v.toString();
}

QList<TImpRec> ReadNorvexWorks(TNorvexConnection& connection, const QStringList& guids, const QDate& month) {
    QSqlQuery q = connection.Query(NorvexWorksSQL(guids, month));
    const QSqlRecord record = q.record();
    // Every column is looked up by name before any row is read, so a missing one throws with its
    // name, and the columns may come in any order.
    int index[12];
    for (int i = 0; i < 12; ++i) {
        index[i] = record.indexOf(QLatin1String(WorkFields[i]));
        if (index[i] < 0)
            throw EDatabaseError(
                Format(QStringLiteral("Поле %s не найдено"), {QLatin1String(WorkFields[i])}));
    }
    QList<TImpRec> rows;
    while (q.next()) {
        TImpRec rec;
        rec.AFields.reserve(12);
        // Values are stored in WorkFields order, which is the grid's column order, whatever order
        // the server returns them in.
        for (int i = 0; i < 12; ++i)
            rec.AFields << fieldText(q.value(index[i]));
        rows << std::move(rec);
    }
    return rows;
}
