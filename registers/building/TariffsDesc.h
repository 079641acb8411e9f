#pragma once

#include "RateRec.h"
#include "RegisterDesc.h"

// "Размер платы (тарифы)": the tariffs the organization charges in a building for the facilities
// of the catalogue; a group shows the sum of the tariffs below it.
namespace TariffsDesc {

constexpr int ColTariff = 2;

const TRegisterDesc<TRateRec>& Desc();

} // namespace TariffsDesc
