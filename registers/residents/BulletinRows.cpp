/*
 * Builds the SQL texts for announcements and the buildings they are tied to, reads their result
 * rows into TBullRec and TBuildRec, and runs the one-statement changes of the Build_bulletins link
 * table and of the all_build flag. Text values reach a statement only through StrToSQL, and
 * numbers only through the %d placeholders of Format. The readers look columns up by the names the
 * SELECTs give them, so a column renamed in a statement must be renamed in its reader too.
 */
#include "BulletinRows.h"

#include "BuildRow.h"
#include "DataMod.h"
#include "Format.h"
#include "SQLUtils.h"

#include <QSqlQuery>

QString BulletinsSQL(const QString& orgINN) {
    // Only announcements whose end date is later than the server's Now() are listed. The join to
    // Users keeps those written by any user of the given organization, and the highest id comes
    // first.
    return Format(QStringLiteral("SELECT\r\n"
                                 "BL.bull_id,\r\n"
                                 "BL.bull_note,\r\n"
                                 "BL.bull_text,\r\n"
                                 "BL.bull_cdate,\r\n"
                                 "BL.bull_edate,\r\n"
                                 "BL.all_build\r\n"
                                 "FROM Bulletins BL\r\n"
                                 "INNER JOIN Users US ON (BL.user_id = US.user_id)\r\n"
                                 "WHERE bull_edate > Now()\r\n"
                                 "AND US.org_inn = %s\r\n"
                                 "ORDER BY BL.bull_id DESC"),
                  {StrToSQL(orgINN)});
}

TBullRec ReadBulletin(const QSqlQuery& q) {
    TBullRec r;
    r.ABullID = q.value(QStringLiteral("bull_id")).toInt();
    r.ABullNote = q.value(QStringLiteral("bull_note")).toString();
    r.ABullText = q.value(QStringLiteral("bull_text")).toString();
    r.ABullCDate = q.value(QStringLiteral("bull_cdate")).toDateTime();
    // Only the day of the end date is kept, at midnight, whatever time the column holds: a stored
    // 15.05 14:30 reads as 15.05 00:00.
    r.ABullEDate = QDateTime(q.value(QStringLiteral("bull_edate")).toDate(), QTime(0, 0));
    // Any non-zero all_build counts as the whole served stock.
    r.AAllBuild = q.value(QStringLiteral("all_build")).toInt() != 0;
    return r;
}

QString BullBuildsSQL(qint32 bullId) {
    // The columns come from BuildRowColumns so that ReadBullBuild can read them with ReadBuildRow.
    // The join keeps only the buildings linked to this announcement in Build_bulletins.
    return Format(QStringLiteral("SELECT\r\n") + BuildRowColumns() +
                      QStringLiteral("\r\nFROM Buildings BL\r\n"
                                     "INNER JOIN Build_bulletins BB ON (BL.HOUSEGUID = BB.HOUSEGUID)\r\n"
                                     "WHERE BB.bull_id = %d\r\n"
                                     "ORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build"),
                  {bullId});
}

TBuildRec ReadBullBuild(const QSqlQuery& q) {
    return ReadBuildRow(q, 0, 3);
}

QString OwnBulletinCondition(qint32 bullId, const QString& orgINN) {
    // The subquery matches any user of the organization, not only the author, so every user of
    // that INN passes the condition.
    return Format(
        QStringLiteral("bull_id = %d AND user_id IN (SELECT user_id FROM Users WHERE org_inn = %s)"),
        {bullId, StrToSQL(orgINN)});
}

QString BullScopeText(bool allBuild) {
    return allBuild ? QStringLiteral("Весь жилфонд УК") : QStringLiteral("Выборочно");
}

QString BullCellText(const TBullRec& r, int column) {
    // Each index must match the column order BulletinsDesc gives the grid. Dates show as
    // dd.MM.yyyy, and any other index gives an empty text.
    switch (column) {
    case 0:
        return QString::number(r.ABullID);
    case 1:
        return r.ABullCDate.toString(QStringLiteral("dd.MM.yyyy"));
    case 2:
        return r.ABullNote;
    case 3:
        return r.ABullText;
    case 4:
        return r.ABullEDate.toString(QStringLiteral("dd.MM.yyyy"));
    case 5:
        return BullScopeText(r.AAllBuild);
    default:
        return {};
    }
}

// Runs on the given connection and returns one building per row, in the statement's address order;
// the vector is empty when the announcement has no linked building.
std::vector<TBuildRec> LoadBullBuilds(TDM& connection, qint32 bullId) {
    std::vector<TBuildRec> builds;
    QSqlQuery q = connection.query(BullBuildsSQL(bullId));
    while (q.next())
        builds.push_back(ReadBullBuild(q));
    return builds;
}

// The row count ExecSQLRowCount reports is not looked at here, and the same holds for the other
// changes below.
void AddBullBuild(TDM& connection, qint32 bullId, const QString& guid) {
    ExecSQLRowCount(connection,
                    Format(QStringLiteral("INSERT INTO Build_bulletins (HOUSEGUID, bull_id) VALUES (%s,%d)"),
                           {StrToSQL(guid), bullId}));
}

void RemoveBullBuild(TDM& connection, qint32 bullId, const QString& guid) {
    ExecSQLRowCount(
        connection,
        Format(QStringLiteral("DELETE FROM Build_bulletins WHERE HOUSEGUID = %s AND bull_id = %d"),
               {StrToSQL(guid), bullId}));
}

void SetBullAllBuild(TDM& connection, qint32 bullId, bool allBuild) {
    // The flag is written as 1 or 0.
    ExecSQLRowCount(connection,
                    Format(QStringLiteral("UPDATE Bulletins SET all_build = %d WHERE bull_id = %d"),
                           {allBuild ? 1 : 0, bullId}));
}
