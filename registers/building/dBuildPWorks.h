#pragma once

#include "RegisterWindow.h"

class QMenu;
class TreeNode;

// "Планы мероприятий" (WorkPlanDesc): the plan of a building and year, with the recommended
// periodicity set at once and last year's plan carried forward.
class TdBuildPWorksForm : public TRegisterWindow {
    Q_OBJECT
public:
    explicit TdBuildPWorksForm(TRegisterSession session, QWidget* parent = nullptr);

    QMenu* pmPlanWorks() const { return FPmPlanWorks; }
    // Measure rows only: the volume always, the periodicity when it is recommended or planned.
    static bool IsCellEditable(const TreeNode& node, int column);

private:
    void actSetOptPPExecute();
    // "Перенести из прошлого года": last year's plan rows become this year's where this year has
    // none, for the buildings chosen (the one shown, or those the readiness window selected).
    void actCarryForwardExecute();

    QMenu* FPmPlanWorks;
};
