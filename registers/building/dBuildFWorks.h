#pragma once

#include "FactWorkRec.h"
#include "RegisterDesc.h"
#include "RegisterForm.h"

class QLabel;
class QMenu;
class QTabBar;
class TVSTree;
class TWorkCompletionRows;
class TreeNode;

// "Выполнение плана мероприятий": the contractors of the current building and year on the left;
// for the contractor opened by a double click, the catalogue of facilities and measures with the
// volumes and costs of the month chosen on the tabs (the rows of WorkCompletionDesc, which total the
// costs up the facility tree, read the measures of a facility when it is first expanded and save
// the changed measures).
class TdBuildFWorksForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBuildFWorksForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildFWorksForm() override;

    TVSTree* VST1() const { return FVST1; }
    TVSTree* VST2() const { return FVST2; }
    QTabBar* TS1() const { return FTS1; }
    QLabel* LBFactOrg() const { return FLBFactOrg; }
    QMenu* pmOrgs() const { return FPmOrgs; }
    // The month of the selected tab, 1 to 12.
    int Month() const;
    bool UnSaved() const override;

    const TFactOrgRec& CurrFactOrg() const { return FCurrFactOrg; }
    // Opens the contractor's works (nothing for the one open; asks about unsaved changes first).
    void SetCurrFactOrg(const TFactOrgRec& rec);
    // The record of the selected contractor row, nullptr when none is selected.
    const TFactOrgRec* CurrFactOrgRec() const;

    // Measure rows only: costs always, a volume when the measure keeps it.
    static bool IsCellEditable(const TreeNode& node, int column);

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    // The organization, building and year of the window.
    TRowsScope Scope() const;
    void LoadContractors();
    void AddContractorRow(TFactOrgRec rec, bool beforeAddRow);
    void RefreshWorks();
    void ResetContractor();
    void actFactOrgInsExecute();
    void actFactOrgDelExecute();
    void VST2DblClick();
    void VST2Click();
    // Selects and focuses the contractor row with that INN; false when there is none.
    bool FindContractor(const QString& inn);

    TVSTree* FVST1;
    TWorkCompletionRows* FWorks;
    TVSTree* FVST2;
    QTabBar* FTS1;
    QLabel* FLBFactOrg;
    QMenu* FPmOrgs;
    QAction* FActFactOrgIns;
    QAction* FActFactOrgDel;
    TFactOrgRec FCurrFactOrg;
};
