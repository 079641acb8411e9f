#pragma once

#include "BuildRec.h"
#include "BullRec.h"

#include <QString>

#include <vector>

class QSqlQuery;
class TDM;

// The statements of the announcements and the buildings they are restricted to, and how their rows
// are read (BulletinsDesc describes the list and its editor with them).

// The announcements in force that users of the organization wrote, newest first.
QString BulletinsSQL(const QString& orgINN);
TBullRec ReadBulletin(const QSqlQuery& query);

// The buildings an announcement is restricted to, in address order.
QString BullBuildsSQL(qint32 bullId);
TBuildRec ReadBullBuild(const QSqlQuery& query);

// The condition that limits a statement on Bulletins to the announcement and to the organization
// whose users wrote it.
QString OwnBulletinCondition(qint32 bullId, const QString& orgINN);

// "Весь жилфонд УК" for the whole served stock, "Выборочно" for chosen buildings.
QString BullScopeText(bool allBuild);
// The text of a cell of the announcement list (number, created, title, text, shown until, scope).
QString BullCellText(const TBullRec& rec, int column);

// The buildings of an announcement, read on a connection; a building added to them and removed;
// whether the announcement is shown for the whole served stock.
std::vector<TBuildRec> LoadBullBuilds(TDM& connection, qint32 bullId);
void AddBullBuild(TDM& connection, qint32 bullId, const QString& guid);
void RemoveBullBuild(TDM& connection, qint32 bullId, const QString& guid);
void SetBullAllBuild(TDM& connection, qint32 bullId, bool allBuild);
