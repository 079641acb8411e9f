#pragma once

#include "FactWorkRec.h"
#include "RegisterDesc.h"

#include <vector>

class TDM;

// The contractors whose completed works a building's completion lists for a year (the scope: the
// organization, building and year): the organization itself and other organizations. A contractor
// removed from the list keeps its works, marked deleted.
namespace WorkContractors {

// The contractors listed, by name: the organization itself (ALevel 0), others (1). A building and
// year without any list the organization itself, which reports its own works at least (a row of it
// marked deleted comes back); `orgName` is its name.
std::vector<TFactOrgRec> Load(TDM& dm, const TRowsScope& scope, const QString& orgName);
// Lists the contractor; one removed before comes back with its works.
void Add(TDM& dm, const TRowsScope& scope, const QString& inn);
// Removes the contractor from the list; raises ERecordGone when its row is gone.
void Remove(TDM& dm, const TRowsScope& scope, const QString& inn);

} // namespace WorkContractors
