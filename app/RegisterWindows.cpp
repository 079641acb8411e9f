/*
 * Registers each register window class with the main window under a fixed integer tag. Each
 * factory makes a new form with callbacks that reach the main window through TMainForm::instance()
 * at call time. The form thus reads and changes the main window's current building, year and
 * organization, and can ask it to open another register by tag. The import window gets a separate
 * session with the organization and the progress bar.
 */
#include "RegisterWindows.h"

#include "GetBuild.h"
#include "Import.h"
#include "MainForm.h"
#include "PortalTransfer.h"
#include "dBadWorks.h"
#include "dBuild.h"
#include "dBuildDocs.h"
#include "dBuildFWorks.h"
#include "dBuildOrgs.h"
#include "dBuildPWorks.h"
#include "dBuildRates.h"
#include "dBuildRedFees.h"
#include "dBulletins.h"
#include "dDelBuilds.h"
#include "dDemands.h"
#include "dFlatCounters.h"
#include "dOrgDocs.h"
#include "dOrgPhotos.h"
#include "dPurRes.h"
#include "dReadiness.h"

namespace {

// What a register window shares with the main window: the current organization, building and
// year, and the organization's served stock to choose from.
TRegisterSession mainSession() {
    TRegisterSession session;
    session.currentBuild = [] { return TMainForm::instance()->FCurrBuild; };
    session.setCurrentBuild = [](const TBuildRec& build) { TMainForm::instance()->FCurrBuild = build; };
    session.selectBuilding = [](TBuildRec& build) {
        return SelectServedBuild(build, TMainForm::instance()->CurrOrg().AOrgINN);
    };
    session.orgINN = [] { return TMainForm::instance()->CurrOrg().AOrgINN; };
    session.orgName = [] { return TMainForm::instance()->CurrOrg().AOrgName; };
    session.currentYear = [] { return TMainForm::instance()->FCurrYear; };
    session.setCurrentYear = [](int year) { TMainForm::instance()->FCurrYear = year; };
    // An empty AHOUSEGUID keeps the current building. The main window's fields are set before
    // OpenRegister, so a new window starts from them. An already open window, as a TRegisterForm,
    // is switched through its setters instead.
    session.openRegister = [](int tag, const TBuildRec& build, int year) {
        TMainForm* main = TMainForm::instance();
        if (!build.AHOUSEGUID.isEmpty())
            main->FCurrBuild = build;
        main->FCurrYear = year;
        // A window of that register that is open already switches to them (asking to save first).
        bool wasOpen = false;
        auto* form = qobject_cast<TRegisterForm*>(main->OpenRegister(tag, &wasOpen));
        if (form && wasOpen) {
            if (!build.AHOUSEGUID.isEmpty())
                form->SetCurrBuild(build);
            form->SetCurrYear(year);
        }
    };
    return session;
}

// Each factory call creates a new form with a fresh session for the class registered under `tag`.
template <class Form> void Register(int tag) {
    TMainForm::RegisterChildForm(tag, &Form::staticMetaObject, [] { return new Form(mainSession()); });
}

// What the import window takes from the main window: the organization and the progress bar.
TImportSession importSession() {
    TImportSession session;
    session.orgINN = [] { return TMainForm::instance()->CurrOrg().AOrgINN; };
    session.progressStart = [](int maximum) { TMainForm::instance()->ProgressStart(maximum); };
    session.progressStep = [](int amount) { TMainForm::instance()->ProgressStep(amount); };
    session.progressSet = [](int value) { TMainForm::instance()->ProgressSet(value); };
    session.uploadReceipts = UploadReceipts;
    return session;
}

} // namespace

// The calls do not run in numeric order: the literals are the tags OpenRegister receives, and a
// tag must stay with its form class.
void RegisterWindows() {
    Register<TdBuildForm>(1);
    Register<TdBuildOrgsForm>(2);
    Register<TdBuildRatesForm>(3);
    Register<TdBuildPWorksForm>(4);
    Register<TdBuildFWorksForm>(5);
    Register<TdBuildDocsForm>(6);
    Register<TdOrgDocsForm>(7);
    Register<TdOrgPhotosForm>(14);
    Register<TdBuildRedFeesForm>(8);
    Register<TdDelBuildsForm>(10);
    Register<TdBadWorksForm>(11);
    Register<TdPurResForm>(13);
    Register<TdBulletinsForm>(9);
    Register<TdDemandsForm>(12);
    Register<TdFlatCountersForm>(16);
    Register<TdReadinessForm>(17);
    // Tag 15 is the import window, which takes importSession rather than mainSession.
    TMainForm::RegisterChildForm(15, &TImportForm::staticMetaObject,
                                 [] { return new TImportForm(importSession()); });
}
