/*
 * Builds the SQL for the buildings an organization serves and for attaching or detaching one,
 * reads query rows into TBuildRec, and formats the caption with their count. LoadServedBuilds
 * takes the program's connection from TDM::current, runs ServedBuildsSQL and passes the query to
 * ReadBuilds with level 1. The attach and detach functions only return statement text for the
 * caller to run. Every value enters the SQL through StrToSQL.
 */
#include "ServedBuilds.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "SQLUtils.h"

#include <QSqlRecord>

QString ServedBuildsSQL(const QString& orgINN) {
    return QStringList{QStringLiteral("SELECT"),
                       QStringLiteral("BL.AOGUID,"),
                       QStringLiteral("BL.HOUSEGUID,"),
                       QStringLiteral("BL.addr_town,"),
                       QStringLiteral("BL.addr_street,"),
                       QStringLiteral("BL.addr_street_st,"),
                       QStringLiteral("BL.addr_build,"),
                       QStringLiteral("BL.addr_ord"),
                       QStringLiteral("FROM Buildings BL"),
                       QStringLiteral("WHERE BL.org_UO_INN = ") + StrToSQL(orgINN),
                       QStringLiteral("ORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build")}
        .join(QStringLiteral("\r\n"));
}

std::vector<TBuildRec> ReadBuilds(QSqlQuery& q, quint16 level) {
    // Column positions are looked up once from the result's record rather than for each row. A
    // column that is absent gives -1, which `text` turns into an empty string.
    const QSqlRecord columns = q.record();
    const int guid = columns.indexOf(QStringLiteral("HOUSEGUID"));
    const int ao = columns.indexOf(QStringLiteral("AOGUID"));
    const int town = columns.indexOf(QStringLiteral("addr_town"));
    const int street = columns.indexOf(QStringLiteral("addr_street"));
    const int streetType = columns.indexOf(QStringLiteral("addr_street_st"));
    const int number = columns.indexOf(QStringLiteral("addr_build"));
    const int ord = columns.indexOf(QStringLiteral("addr_ord"));
    auto text = [&q](int i) { return i < 0 ? QString() : q.value(i).toString(); };

    std::vector<TBuildRec> rows;
    // QSqlQuery::size is -1 when the driver cannot tell the row count, so space is reserved only
    // for a known positive count.
    if (q.size() > 0)
        rows.reserve(static_cast<size_t>(q.size()));
    while (q.next()) {
        // Each row appends a default-constructed record, which is then filled field by field.
        TBuildRec& b = rows.emplace_back();
        b.ALevel = static_cast<qint16>(level);
        b.AHOUSEGUID = text(guid);
        b.AAOGUID = text(ao);
        b.AAddrTown = text(town);
        b.AAddrStrNm = text(street);
        b.AAddrStrSt = text(streetType);
        b.AAddrBuild = text(number);
        // A missing addr_ord column gives 0, and a NULL value also converts to 0 through toInt.
        b.AAddrOrd = ord < 0 ? 0 : q.value(ord).toInt();
    }
    return rows;
}

std::vector<TBuildRec> LoadServedBuilds(const QString& orgINN) {
    TDM* dm = TDM::current();
    // Without a current connection, EDomarixError is raised before any SQL is built.
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery q = dm->query(ServedBuildsSQL(orgINN));
    return ReadBuilds(q, 1);
}

QString AttachBuildSQL(const QString& orgINN, const QString& houseGuid) {
    // The %s placeholders are filled in order: the quoted INN first, then the quoted HOUSEGUID.
    return Format(QStringLiteral("UPDATE Buildings SET org_UO_inn = %s WHERE HOUSEGUID = %s"),
                  {StrToSQL(orgINN), StrToSQL(houseGuid)});
}

QString DetachBuildSQL(const QString& houseGuid) {
    // Setting the column to null leaves the building served by no organization.
    return Format(QStringLiteral("UPDATE Buildings SET org_UO_inn = null WHERE HOUSEGUID = %s"),
                  {StrToSQL(houseGuid)});
}

QString ServedStockCaption(int count) {
    return Format(QStringLiteral("Обслуживаемый жилфонд (домов: %d)"), {count});
}
