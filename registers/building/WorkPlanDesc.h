#pragma once

#include "PlanWorkRec.h"
#include "RegisterDesc.h"

// "Планы мероприятий": the catalogue of facilities with their measures and the periodicity and
// volume the organization plans for them in a building and year.
namespace WorkPlanDesc {

constexpr int ColVolume = 2;
constexpr int ColPeriodicity = 4;

const TRegisterDesc<TPlanWorkRec>& Desc();

// The visible facilities of the catalogue in tree order.
QString FacilitiesQuery();
// The visible facilities, each joined with its measures and their plan for one building and
// year, in tree order (by facility, then measure order and name).
QString PlanQuery(const TRowsScope& scope);

} // namespace WorkPlanDesc
