/*
 * Guards leaving a building in a register window. CheckSaved asks Yes/No/Cancel only when there
 * are unsaved changes. SwitchBuilding first ends the grid's cell edit so the edit counts as a
 * change, then asks, then moves both `current` and the session's building to `next`.
 */
#include "BuildSwitch.h"

#include "BuildRec.h"
#include "Format.h"
#include "HSDialogs.h"
#include "VSTEditors.h"

bool CheckSaved(bool unsaved, const QString& question, const std::function<void()>& save) {
    if (!unsaved)
        return true;
    switch (MsgYesNoCancel(question)) {
    case mrYes:
        save();
        return true;
    case mrNo:
        return true;
    // Any answer other than Yes or No counts as staying.
    default:
        return false;
    }
}

bool SwitchBuilding(TBuildRec& current, const TBuildRec& next, TVSTree* grid,
                    const std::function<bool()>& unsaved, const QString& questionFormat,
                    const std::function<void()>& save, const TRegisterSession& session) {
    if (next.AHOUSEGUID == current.AHOUSEGUID)
        return false;
    // This must run before unsaved() is called, or text still in the editor would not count.
    EndCellEdit(grid);
    const QString question = Format(questionFormat, {BuildAddrText(current)});
    if (!CheckSaved(unsaved(), question, save))
        return false;
    current = next;
    // The session callback may be empty; then only `current` changes.
    if (session.setCurrentBuild)
        session.setCurrentBuild(next);
    return true;
}
