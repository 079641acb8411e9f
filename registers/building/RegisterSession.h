#pragma once

#include "BuildRec.h"

#include <functional>

// What a register window takes from the session the main window holds: the current building,
// which every register copies back when the user switches, and the choice of a served building.
struct TRegisterSession {
    // The main window's current building (empty when none was chosen yet).
    std::function<TBuildRec()> currentBuild;
    // Makes the building the main window's current one.
    std::function<void(const TBuildRec&)> setCurrentBuild;
    // Lets the user choose a building of the current organization's served stock; true on OK.
    std::function<bool(TBuildRec&)> selectBuilding;
};
