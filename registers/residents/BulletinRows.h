#pragma once

#include "BuildRec.h"
#include "BullRec.h"

#include <QString>

class QSqlQuery;

// What the announcements window shows and reads, without the window.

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
