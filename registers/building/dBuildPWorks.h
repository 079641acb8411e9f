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

    // The catalogue with the plan of one building and year, and the measures of the visible
    // facilities in one statement, in tree order (by facility, then measure order and name).
    static QString FacilitiesQuery();
    static QString MeasuresQuery(int year, const QString& orgInn, const QString& guid);

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    void LoadFacilities();
    void actSetOptPPExecute();

    TVSTree* FVST1;
    QMenu* FPmPlanWorks;
};
