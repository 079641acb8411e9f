#pragma once

#include "BuildRec.h"
#include "RegisterSession.h"

#include <QString>

#include <functional>

class TVSTree;

// The question a register window asks before it leaves the building (or year) it shows while there
// are unsaved changes: Yes saves first (an error of the save ends the switch and keeps the changes),
// No discards them, Cancel stays. True when the window may go on; nothing is asked without changes.
bool CheckSaved(bool unsaved, const QString& question, const std::function<void()>& save);

// Switches a register window to another building:
//   1. nothing when `next` is the building shown (same HOUSEGUID);
//   2. the active cell edit of `grid` is ended, so that its text counts as a change;
//   3. CheckSaved with `questionFormat` formatted with the one-line address of the building shown;
//   4. `current` and the session's current building become `next`.
// True when the window switched and must load the building.
bool SwitchBuilding(TBuildRec& current, const TBuildRec& next, TVSTree* grid,
                    const std::function<bool()>& unsaved, const QString& questionFormat,
                    const std::function<void()>& save, const TRegisterSession& session);
