#pragma once

#include "BuildRec.h"

#include <QString>
#include <vector>

class QSqlQuery;

// The served housing stock of an organization: the buildings whose org_UO_inn is its INN.
// INNs are written as quoted text literals, GUIDs as quoted literals.

// The list query, ordered by town, street, house order and house number.
QString ServedBuildsSQL(const QString& orgINN);

// The buildings of a query's remaining rows, read by column name (HOUSEGUID, AOGUID, addr_town,
// addr_street, addr_street_st, addr_build, addr_ord as an integer; missing columns and NULLs stay
// empty). Every building gets `level`.
std::vector<TBuildRec> ReadBuilds(QSqlQuery& query, quint16 level);

// Runs the list query on the program's connection; every building gets level 1. Raises
// EDatabaseError when the query fails.
std::vector<TBuildRec> LoadServedBuilds(const QString& orgINN);

// Attaches a building to the organization / detaches it from whoever serves it.
QString AttachBuildSQL(const QString& orgINN, const QString& houseGuid);
QString DetachBuildSQL(const QString& houseGuid);

// "Обслуживаемый жилфонд (домов: N)".
QString ServedStockCaption(int count);
