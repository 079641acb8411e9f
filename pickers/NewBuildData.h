#pragma once

#include "AddrObjRec.h"
#include "BuildRec.h"

#include <QString>
#include <optional>

class QWidget;

// Creating a building that the address register lacks, on a street or settlement of the tree.

// The numeric order of a house number: the value of its leading decimal digits, 0 when it does not
// start with a digit ("12а" → 12, "а12" → 0). Empty when the digits exceed the 32-bit range.
std::optional<int> HouseNumberOrder(const QString& number);

// A new building on the object: a new GUID, the object's GUID and town, its formal name as the
// street and its type abbreviation with "." as the street type; no house number yet.
TBuildRec NewBuildOn(const TAddrObjRec& obj);

// Buildings of the address object with exactly this house number.
int CountBuildsWithNumber(const QString& aoguid, const QString& number);

// The INSERT of a created building (not from the address register, types 1 and 2).
QString NewBuildInsertSQL(const TBuildRec& build);

// OK of the new-building dialog for the house number as entered: checks it (messages at `anchor`
// end the command), asks for confirmation (false on No), sets AAddrBuild and AAddrOrd of `build`
// and inserts it. Errors of the INSERT are raised.
bool SaveNewBuild(TBuildRec& build, const QString& number, QWidget* anchor);
