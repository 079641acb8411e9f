#pragma once

#include "BuildRec.h"

class QSqlQuery;

// The columns ReadBuildRow reads, of the Buildings table under the alias BL, one per line:
// AOGUID, HOUSEGUID, addr_town, addr_street, addr_street_st, addr_build and addr_ord.
QString BuildRowColumns();

// A building read from the current row of a query that selects BuildRowColumns() from column
// `first` on.
TBuildRec ReadBuildRow(const QSqlQuery& q, int first, qint16 level);

// The building with that GUID, read by one statement; empty when there is none.
TBuildRec LoadBuildRow(const QString& guid, qint16 level);
