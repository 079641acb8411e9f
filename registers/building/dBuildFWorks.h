#pragma once

#include "FactWorkRec.h"
#include "RegisterForm.h"

class QLabel;
class QMenu;
class QTabBar;
class TLazyTreeModel;
class TVSTree;
class TreeNode;

// "Выполнение плана мероприятий": the contractors of the current building and year on the left;
// for the contractor opened by a double click, the catalogue of facilities and measures with the
// volumes and costs of the month chosen on the tabs. Costs are totalled up the facility tree; the
// measures of a facility are read when it is first expanded; changed measures are saved.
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

    const TFactOrgRec& CurrFactOrg() const { return FCurrFactOrg; }
    // Opens the contractor's works (nothing for the one open; asks about unsaved changes first).
    void SetCurrFactOrg(const TFactOrgRec& rec);
    // The record of the selected contractor row, nullptr when none is selected.
    const TFactOrgRec* CurrFactOrgRec() const;

    // Measure rows only: costs always, a volume when the measure keeps it.
    static bool IsCellEditable(const TreeNode& node, int column);

    // Every visible facility with the cost totals of one contractor for the twelve months.
    static QString FacilitiesQuery(int year, const QString& orgInn, const QString& guid,
                                   const QString& pdInn);
    // The measures of one facility with what the contractor did month by month.
    static QString MeasuresQuery(int year, const QString& orgInn, const QString& guid, const QString& pdInn,
                                 int facilityId);

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    void LoadContractors();
    void AddContractorRow(TFactOrgRec rec, bool beforeAddRow);
    void RefreshWorks();
    void LoadFacilities();
    void LoadMeasures(TreeNode& facility);
    void ResetContractor();
    void TotalsUp(TreeNode* node, Currency costs, Currency volume);
    void RebaseFacilities();
    void actFactOrgInsExecute();
    void actFactOrgDelExecute();
    void VST2DblClick();
    void VST2Click();
    // Selects and focuses the contractor row with that INN; false when there is none.
    bool FindContractor(const QString& inn);

    TVSTree* FVST1;
    TLazyTreeModel* FWorks;
    TVSTree* FVST2;
    QTabBar* FTS1;
    QLabel* FLBFactOrg;
    QMenu* FPmOrgs;
    QAction* FActFactOrgIns;
    QAction* FActFactOrgDel;
    TFactOrgRec FCurrFactOrg;
    int FMonth = 1;
};
