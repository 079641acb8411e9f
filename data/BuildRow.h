#pragma once

#include "BuildRec.h"

class QSqlQuery;

// A building read from the current row of a query that selects, from column `first` on,
// AOGUID, HOUSEGUID, addr_town, addr_street, addr_street_st, addr_build and addr_ord.
TBuildRec ReadBuildRow(const QSqlQuery& q, int first, qint16 level);
