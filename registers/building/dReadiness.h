#pragma once

#include "Readiness.h"
#include "RegisterForm.h"
#include "RegisterId.h"

#include <optional>

class QCheckBox;
class TVSTree;
class TreeNode;

// "Готовность раскрытия": for the reporting year, what the organization and every building of its
// served stock have disclosed and what they lack, a cell per register painted red (nothing),
// yellow (partly) or green (complete); the totals row on top stays there whatever the sort. A
// double click opens the register of the cell at its building and year.
class TdReadinessForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdReadinessForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdReadinessForm() override;

    TVSTree* VSTOrg() const { return FVSTOrg; }
    TVSTree* VST1() const { return FVST1; }
    QCheckBox* cbIncomplete() const { return FCbIncomplete; }
    const TReadiness& Data() const { return FData; }

    // The register of each column (none for the address), and of each row of the organization's
    // block: what a double click opens, and what the cell counts.
    static std::optional<TRegisterId> ColumnRegister(int column);
    static TRegisterId OrgItemRegister(TOrgReadyItem item);
    // The colours of the states.
    static QColor StateColor(TReadyState state);
    // The buildings selected in the grid (the totals row left out).
    QStringList SelectedBuildings() const;

protected:
    void RefreshData() override;

private:
    void ApplyFilter();
    void OpenCell(TreeNode* node, int column);
    void actCarryForwardExecute();

    TVSTree* FVSTOrg;
    TVSTree* FVST1;
    QCheckBox* FCbIncomplete;
    TReadiness FData;
};
