#pragma once

#include "RegisterDesc.h"
#include "ServOrgRec.h"

// "Обслуживающие организации": which organization performs each service function of the catalogue
// in a building. The catalogue is read once per window; another building reads only its
// organizations.
namespace ServiceOrgsDesc {

constexpr int ColOrg = 1;

const TRegisterDesc<TServOrgRec>& Desc();

} // namespace ServiceOrgsDesc
