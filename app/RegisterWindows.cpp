#include "RegisterWindows.h"

#include "GetBuild.h"
#include "MainForm.h"
#include "dBuild.h"

namespace {

// What a register window takes from the main window: its current building and the organization's
// served stock to choose from.
TRegisterSession mainSession() {
    TRegisterSession session;
    session.currentBuild = [] { return TMainForm::instance()->FCurrBuild; };
    session.setCurrentBuild = [](const TBuildRec& build) { TMainForm::instance()->FCurrBuild = build; };
    session.selectBuilding = [](TBuildRec& build) {
        return SelectServedBuild(build, TMainForm::instance()->CurrOrg().AOrgINN);
    };
    return session;
}

} // namespace

void RegisterWindows() {
    TMainForm::RegisterChildForm(1, &TdBuildForm::staticMetaObject,
                                 [] { return new TdBuildForm(mainSession()); });
}
