#pragma once

#include "BuildRec.h"

#include <QString>

// Whether a building may be attached to an organization: only buildings that nobody serves.

// The INN in org_UO_inn of the building: empty when nobody serves it, "-" when there is no such
// building (any more). A failed query raises.
QString BuildOwnerINN(const QString& houseGuid);

// True when nobody serves the building. Otherwise tells the user why it cannot be chosen — it is
// already in the organization's list, it is served by the organization with the INN shown, or it
// is no longer in the database — and returns false.
bool CheckBuildFree(const TBuildRec& build, const QString& orgINN);
