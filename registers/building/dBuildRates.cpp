/*
 * Registers the tariffs window from TariffsDesc, with save, cancel, apply-to-buildings and close
 * commands.
 */
#include "dBuildRates.h"

#include "TariffsDesc.h"

TdBuildRatesForm::TdBuildRatesForm(TRegisterSession session, QWidget* parent)
    : TRegisterWindow(std::move(session), TariffsDesc::Desc(),
                      {SaveCommand(), CancelCommand(), Separator(),
                       ApplyToBuildsCommand(QStringLiteral("Применить тарифы этого дома к другим домам")),
                       Separator(), CloseCommand()},
                      parent) {
    Start();
}
