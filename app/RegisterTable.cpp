/*
 * Builds, once, the table of register windows that the rest of the program reads, and hands each
 * entry's class and factory to the main window. Each factory makes its form with a session of
 * callbacks that reach the main window through TMainForm::instance() when they are called, not
 * when the session is made. A form therefore always reads and writes the main window's present
 * organization, building and year. The import window gets its own session, holding the
 * organization, the progress bar and receipt upload.
 */
#include "RegisterTable.h"

#include "DataMod.h"
#include "GetBuild.h"
#include "Import.h"
#include "MainForm.h"
#include "PortalTransfer.h"
#include "ReadyMeasures.h"
#include "SessionUser.h"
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
// year, the organization's served stock to choose from, and the signed-in user.
TRegisterSession mainSession() {
    // The connection is fixed when the session is made, that is, each time a factory creates a
    // window. All the other members are evaluated at every call.
    TRegisterSession session;
    session.connection = TDM::current();
    session.currentBuild = [] { return TMainForm::instance()->FCurrBuild; };
    session.setCurrentBuild = [](const TBuildRec& build) { TMainForm::instance()->FCurrBuild = build; };
    session.selectBuilding = [](TBuildRec& build) {
        return SelectServedBuild(build, TMainForm::instance()->CurrOrg().AOrgINN);
    };
    session.orgINN = [] { return TMainForm::instance()->CurrOrg().AOrgINN; };
    session.orgName = [] { return TMainForm::instance()->CurrOrg().AOrgName; };
    session.user = SignedInUser;
    session.currentYear = [] { return TMainForm::instance()->FCurrYear; };
    session.setCurrentYear = [](int year) { TMainForm::instance()->FCurrYear = year; };
    // An empty AHOUSEGUID means no building was given: the current building is kept and only the
    // year changes. The main window's fields are set before OpenRegister, so a newly opened window
    // starts from them. A window that was already open gets them through SetCurrBuild and
    // SetCurrYear instead.
    session.openRegister = [](TRegisterId id, const TBuildRec& build, int year) {
        TMainForm* main = TMainForm::instance();
        if (!build.AHOUSEGUID.isEmpty())
            main->FCurrBuild = build;
        main->FCurrYear = year;
        // A window of that register that is open already switches to them (asking to save first).
        bool wasOpen = false;
        // qobject_cast gives null when the window is not a TRegisterForm, and then nothing is
        // switched.
        auto* form = qobject_cast<TRegisterForm*>(main->OpenRegister(int(id), &wasOpen));
        if (form && wasOpen) {
            if (!build.AHOUSEGUID.isEmpty())
                form->SetCurrBuild(build);
            form->SetCurrYear(year);
        }
    };
    return session;
}

// Makes a table entry for a form class. Its meta-object names the class, and each call of the
// factory creates a new form with a fresh mainSession. The readiness measure is looked up by id.
// With the default enabledAtStart of false, the command stays disabled until an organization is
// current.
template <class Form>
TRegisterEntry Window(TRegisterId id, const char* command, const char* caption, const char* hint,
                      TRegisterMenu menu, bool enabledAtStart = false) {
    return {id,
            command,
            caption,
            hint,
            menu,
            enabledAtStart,
            &Form::staticMetaObject,
            [] { return new Form(mainSession()); },
            ReadyMeasureOf(id)};
}

// What the import window takes from the main window: the organization and the progress bar.
TImportSession importSession() {
    TImportSession session;
    session.orgINN = [] { return TMainForm::instance()->CurrOrg().AOrgINN; };
    session.orgName = [] { return TMainForm::instance()->CurrOrg().AOrgName; };
    session.progressStart = [](int maximum) { TMainForm::instance()->ProgressStart(maximum); };
    session.progressStep = [](int amount) { TMainForm::instance()->ProgressStep(amount); };
    session.progressSet = [](int value) { TMainForm::instance()->ProgressSet(value); };
    session.uploadReceipts = UploadReceipts;
    return session;
}

} // namespace

const std::vector<TRegisterEntry>& RegisterTable() {
    using M = TRegisterMenu;
    using R = TRegisterId;
    // The static is built on the first call and lives until the program ends, so callers may keep
    // the reference. Within each menu the commands follow the order written here. The import entry
    // is written out by hand because its factory needs importSession, not mainSession. Its ready
    // member stays null, so the readiness window counts nothing for it. Tariffs has an empty hint.
    static const std::vector<TRegisterEntry> table{
        Window<TdOrgPhotosForm>(R::Gallery, "actViewOrgPhotos", "Фотогалерея", "Фотогалерея", M::Organization,
                                true),
        Window<TdOrgDocsForm>(R::OrgDocs, "actViewOrgDocs", "Отчетные документы организации",
                              "Документы организации", M::Organization),
        Window<TdBadWorksForm>(R::Findings, "actViewBadWorks", "Факты выявления ненадлеж. качества работ",
                               "Факты выявления ненадлежащего качества работ", M::Organization),
        Window<TdPurResForm>(R::Purchases, "actViewPurRes", "Закупаемые коммунальные ресурсы",
                             "Закупаемые коммунальные ресурсы", M::Organization),
        Window<TdBuildForm>(R::Passport, "actViewBuild", "Паспорта домов", "Паспорт дома", M::Stock),
        Window<TdReadinessForm>(R::Readiness, "actViewReadiness", "Готовность раскрытия",
                                "Что организация и каждый дом раскрыли за отчетный год и чего не хватает",
                                M::Stock),
        Window<TdBuildOrgsForm>(R::ServiceOrgs, "actViewBuildOrgs", "Обслуживающие организации",
                                "Обслуживающие организации", M::Stock),
        Window<TdBuildRatesForm>(R::Tariffs, "actViewBuildRates", "Размер платы (тарифы)", "", M::Stock),
        Window<TdBuildPWorksForm>(R::WorkPlan, "actViewBuildPWorks", "Планы мероприятий", "Планы мероприятий",
                                  M::Stock),
        Window<TdBuildFWorksForm>(R::WorkCompletion, "actViewBuildFWorks", "Выполнение планов мероприятий",
                                  "Выполнение планов мероприятий", M::Stock),
        Window<TdBuildDocsForm>(R::BuildingDocs, "actViewBuildDocs", "Отчетные документы домов",
                                "Документы подомовые", M::Stock),
        Window<TdBuildRedFeesForm>(R::FeeReductions, "actViewBuildRedFees", "Случаи снижения платы",
                                   "Случаи снижения платы", M::Stock),
        Window<TdDelBuildsForm>(R::TerminatedContracts, "actViewDelBuilds", "Расторгнутые договора",
                                "Перечень домов, в отношении которых договора были расторгнуты", M::StockEnd),
        Window<TdDemandsForm>(R::Requests, "actViewDemands", "Заявки жителей", "Заявки жителей", M::Extra),
        Window<TdBulletinsForm>(R::Announcements, "actViewBulletins", "Объявления", "Объявления", M::Extra),
        Window<TdFlatCountersForm>(R::MeterReadings, "actViewFlatCounters", "Показания счетчиков",
                                   "Показания счетчиков", M::Extra, true),
        {R::Import, "actViewImport", "Загрузка данных из внешних источников",
         "Загрузка данных из внешних источников", M::Tools, true, &TImportForm::staticMetaObject,
         [] { return new TImportForm(importSession()); }},
    };
    return table;
}

void RegisterWindows() {
    // Each entry's id, as an int, becomes the tag under which the main window keeps the form's
    // class and factory.
    for (const TRegisterEntry& e : RegisterTable())
        TMainForm::RegisterChildForm(int(e.id), e.cls, e.factory);
}
