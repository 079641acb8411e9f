#include "dBuildOrgs.h"

#include "BuildingRows.h"
#include "BulkFillDlg.h"
#include "CommandRules.h"
#include "ServiceOrgsDesc.h"
#include "VSTree.h"

TdBuildOrgsForm::TdBuildOrgsForm(TRegisterSession session, QWidget* parent)
    : TRegisterWindow(std::move(session), ServiceOrgsDesc::Desc(),
                      {SaveCommand(),
                       CancelCommand(),
                       Separator(),
                       {"actApplyToBuilds", QStringLiteral("Применить к домам…"),
                        QStringLiteral("Применить обслуживающие организации этого дома к другим домам"),
                        QStyle::SP_ArrowForward},
                       Separator(),
                       CloseCommand()},
                      parent) {
    BindCommand(
        Action("actApplyToBuilds"), [this] { actApplyToBuildsExecute(); },
        [this] { return HasBuilding() && Rows()->RootNodeCount() > 0; });
    Start();
}

bool TdBuildOrgsForm::IsCellEditable(const TreeNode& node, int column) {
    return CellEditable(ServiceOrgsDesc::Desc(), node, column);
}

void TdBuildOrgsForm::actApplyToBuildsExecute() {
    if (!CheckSaved())
        return;
    // The stored assignments: changes the user chose not to save are not applied.
    TBulkFillDlg::Open(this,
                       TBulkFillDlg::TSetup::Apply(
                           BuildingRows::ServiceOrgs(), OrgINN(), FCurrYear,
                           QStringLiteral("Применить к домам: обслуживающие организации"),
                           FCurrBuild.AHOUSEGUID, VST1(), [](const TreeNode& n) -> std::optional<TStoredRow> {
                               const auto& r = n.Rec<TServOrgRec>();
                               if (r.ALevel != 2)
                                   return std::nullopt;
                               return TStoredRow{r.AServID, r.AServName, {r.AOldOrgINN}, {r.AOldOrgName}};
                           }));
}
