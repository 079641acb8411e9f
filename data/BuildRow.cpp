/*
 * Reads building rows from the Buildings table. BuildRowColumns gives a fixed column list, and
 * ReadBuildRow reads those seven columns by position, so the two must change together.
 * LoadBuildRow combines them into one lookup by GUID.
 */
#include "BuildRow.h"

#include "DataMod.h"
#include "SQLUtils.h"

#include <QSqlQuery>
#include <QVariant>

QString BuildRowColumns() {
    return QStringLiteral("BL.AOGUID,\r\n"
                          "BL.HOUSEGUID,\r\n"
                          "BL.addr_town,\r\n"
                          "BL.addr_street,\r\n"
                          "BL.addr_street_st,\r\n"
                          "BL.addr_build,\r\n"
                          "BL.addr_ord");
}

// Columns are read by offset from `first`, so a query may select other columns before them; for
// example, with first = 2, HOUSEGUID is column 3 and addr_ord is column 8.
TBuildRec ReadBuildRow(const QSqlQuery& q, int first, qint16 level) {
    TBuildRec b;
    b.ALevel = level;
    b.AAOGUID = q.value(first).toString();
    b.AHOUSEGUID = q.value(first + 1).toString();
    b.AAddrTown = q.value(first + 2).toString();
    b.AAddrStrNm = q.value(first + 3).toString();
    b.AAddrStrSt = q.value(first + 4).toString();
    b.AAddrBuild = q.value(first + 5).toString();
    b.AAddrOrd = q.value(first + 6).toInt();
    return b;
}

TBuildRec LoadBuildRow(const QString& guid, qint16 level) {
    QSqlQuery q =
        TDM::current()->query(QStringLiteral("SELECT ") + BuildRowColumns() +
                              QStringLiteral(" FROM Buildings BL WHERE BL.HOUSEGUID = ") + StrToSQL(guid));
    // When no building has that GUID, the result is a default TBuildRec, which does not carry the
    // requested level.
    return q.next() ? ReadBuildRow(q, 0, level) : TBuildRec();
}
