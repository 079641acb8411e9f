#pragma once

#include "ImpRec.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TNorvexConnection;

// The GUID list of the works query: each GUID as a quoted literal, items separated by "," and a
// line break.
QString NorvexGuidList(const QStringList& guids);

// The works query of one month over the Norvex tables, grouped per building, contractor and
// measure. Written so that SQL Server and MySQL-family servers both run it.
QString NorvexWorksSQL(const QStringList& guids, const QDate& month);

// The GUIDs of the buildings the organization serves, from the portal database; `codes`, when
// given, receives each building's code (build_index_2) by GUID, for the buildings that have one.
QStringList ServedBuildingGuids(const QString& orgINN, QHash<QString, QString>* codes = nullptr);

// Runs the works query on an open connection: one import row (status 0) per result row, with the
// twelve values of the works columns.
QList<TImpRec> ReadNorvexWorks(TNorvexConnection& connection, const QStringList& guids, const QDate& month);
