#pragma once

#include "RegisterForm.h"

class QMenu;
class TVSTree;
class TreeNode;

// "Планы мероприятий": the catalogue of facilities and their measures with the periodicity and
// volume the organization plans for the current building and year; both are edited in place and
// the changed measures are saved.
class TdBuildPWorksForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBuildPWorksForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildPWorksForm() override;

    TVSTree* VST1() const { return FVST1; }
    QMenu* pmPlanWorks() const { return FPmPlanWorks; }
    // Measure rows only: the volume always, the periodicity when it is recommended or planned.
    static bool IsCellEditable(const TreeNode& node, int column);

    // The visible facilities of the catalogue in tree order.
    static QString FacilitiesQuery();
    // The visible facilities, each joined with its measures and their plan for one building and
    // year, in tree order (by facility, then measure order and name).
    static QString PlanQuery(int year, const QString& orgInn, const QString& guid);

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    void LoadFacilities();
    void actSetOptPPExecute();
    // "Перенести из прошлого года": last year's plan rows become this year's where this year has
    // none, for the buildings chosen (the one shown, or those the readiness window selected).
    void actCarryForwardExecute();

    TVSTree* FVST1;
    QMenu* FPmPlanWorks;
};
