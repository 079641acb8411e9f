#include "dBuildRates.h"

#include "BuildingRows.h"
#include "BulkFillDlg.h"
#include "CommandRules.h"
#include "TariffsDesc.h"
#include "VSTree.h"

TdBuildRatesForm::TdBuildRatesForm(TRegisterSession session, QWidget* parent)
    : TRegisterWindow(
          std::move(session), TariffsDesc::Desc(),
          {SaveCommand(),
           CancelCommand(),
           Separator(),
           {"actApplyToBuilds", QStringLiteral("Применить к домам…"),
            QStringLiteral("Применить тарифы этого дома к другим домам"), QStyle::SP_ArrowForward},
           Separator(),
           CloseCommand()},
          parent) {
    BindCommand(
        Action("actApplyToBuilds"), [this] { actApplyToBuildsExecute(); },
        [this] { return HasBuilding() && Rows()->RootNodeCount() > 0; });
    Start();
}

void TdBuildRatesForm::actApplyToBuildsExecute() {
    if (!CheckSaved())
        return;
    // The stored tariffs: changes the user chose not to save are not applied.
    TBulkFillDlg::Open(
        this, TBulkFillDlg::TSetup::Apply(
                  BuildingRows::Tariffs(), OrgINN(), FCurrYear, QStringLiteral("Применить к домам: тарифы"),
                  FCurrBuild.AHOUSEGUID, VST1(), [](const TreeNode& n) -> std::optional<TStoredRow> {
                      const auto& r = n.Rec<TRateRec>();
                      if (r.AFacType != 1)
                          return std::nullopt;
                      return TStoredRow{r.AFacID, r.AFacCode + u' ' + r.AFacName, {r.AOldR1.toString()}, {}};
                  }));
}
