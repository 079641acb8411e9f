#pragma once

#include "RegisterForm.h"

class TVSTree;
class TreeNode;

// "Размер платы (тарифы)": the tariffs the current organization charges in the current building
// for the facilities of the catalogue; groups show the sum of the tariffs below them.
class TdBuildRatesForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBuildRatesForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildRatesForm() override;

    TVSTree* VST1() const { return FVST1; }
    // True only for the tariff cell of a facility row.
    static bool IsCellEditable(const TreeNode& node, int column);

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    // "Применить к домам…": the tariffs stored for the building shown, all or those of the selected
    // rows and their groups, applied to other buildings of the served stock.
    void actApplyToBuildsExecute();
    // Each group above `node` takes the sum of its direct children, up to the top level.
    void UpdateGroupSums(TreeNode* node);
    void SumGroups();

    TVSTree* FVST1;
};
