#pragma once

#include "DemRec.h"

#include <QDate>
#include <QIcon>
#include <QString>

class QSqlQuery;

// What the requests window shows and reads, without the window: the statements, the reading of
// their rows and the texts of the cells.

// The status text of a request ("Не прочитано", "Прочитано", "Закрыто заявителем"); empty for any
// other status.
QString DemStatusText(int status);
// The status image (12 x 16) of a request; a null icon for any other status.
QIcon DemStatusImage(int status);

// The requests of the organization: every unread one, and the others that arrived on or after
// `cutOff`; unread first, then by their last change.
QString DemandsSQL(const QString& orgINN, const QDate& cutOff);
// The request of the current row of a DemandsSQL query.
TDemRec ReadDemand(const QSqlQuery& query);

// The replies of a request, oldest first.
QString DemNotesSQL(qint32 demandId);
// A reply row: a copy of its request with the reply of the current row of a DemNotesSQL query.
TDemRec ReadDemNote(const TDemRec& request, const QSqlQuery& query);

// Surname, first name and patronymic joined by single blanks.
QString DemUserName(const QString& f, const QString& n, const QString& o);

// The text of a cell of the requests grid (columns: status, date, author, address, text, group).
QString DemCellText(const TDemRec& rec, int column);
