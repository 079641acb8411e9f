/*
 * Keeps the contractor list of a building and year in Fact_orgs. Load reads the rows not marked
 * deleted, with the organization names joined. Add inserts a contractor or clears its deleted
 * mark. Remove sets the mark.
 */
#include "WorkContractors.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "SQLUtils.h"

#include <QSqlQuery>

namespace WorkContractors {

std::vector<TFactOrgRec> Load(TDM& dm, const TRowsScope& scope, const QString& orgName) {
    std::vector<TFactOrgRec> contractors;
    QSqlQuery q =
        dm.query(Format(QStringLiteral("SELECT FO.org_PD_inn, OG.org_name FROM Fact_orgs FO\r\n"
                                       "INNER JOIN Organizations OG ON (FO.org_PD_inn = OG.org_inn)\r\n"
                                       "WHERE FO.org_UO_inn = %s AND FO.year = %d AND FO.HOUSEGUID = %s\r\n"
                                       "AND FO.deleted = 0\r\n"
                                       "ORDER BY OG.org_name"),
                        {StrToSQL(scope.orgInn), scope.year, StrToSQL(scope.guid)}));
    while (q.next()) {
        const QString inn = q.value(0).toString();
        // The organization's own row gets ALevel 0 and every other contractor gets 1.
        contractors.push_back({quint16(inn == scope.orgInn ? 0 : 1), inn, q.value(1).toString()});
    }
    // With nothing listed, the organization lists itself. ON DUPLICATE KEY turns an existing row
    // of it marked deleted back on instead of failing on the key.
    if (contractors.empty()) {
        ExecSQLRowCount(
            dm, Format(QStringLiteral("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) "
                                      "VALUES (%d, %s,%s, %s) ON DUPLICATE KEY UPDATE deleted = 0"),
                       {scope.year, StrToSQL(scope.orgInn), StrToSQL(scope.guid), StrToSQL(scope.orgInn)}));
        // The name comes from the caller, because no joined row was read for this entry.
        contractors.push_back({0, scope.orgInn, orgName});
    }
    return contractors;
}

void Add(TDM& dm, const TRowsScope& scope, const QString& inn) {
    // A contractor already on the list, or removed from it, hits the existing key, so only its
    // deleted mark is cleared to 0.
    ExecSQLRowCount(
        dm, Format(QStringLiteral("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES "
                                  "(%d, %s, %s, %s) ON DUPLICATE KEY UPDATE deleted = 0"),
                   {scope.year, StrToSQL(scope.orgInn), StrToSQL(scope.guid), StrToSQL(inn)}));
}

void Remove(TDM& dm, const TRowsScope& scope, const QString& inn) {
    const int found = ExecSQLRowCount(
        dm, Format(QStringLiteral("UPDATE Fact_orgs SET deleted = 1 WHERE year = %d AND HOUSEGUID = %s AND "
                                  "org_UO_inn = %s AND org_PD_inn = %s"),
                   {scope.year, StrToSQL(scope.guid), StrToSQL(scope.orgInn), StrToSQL(inn)}));
    // A count of 0 means no row of this year, building, organization and contractor was updated.
    if (found == 0)
        throw ERecordGone();
}

} // namespace WorkContractors
