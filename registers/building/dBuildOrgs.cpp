/*
 * Registers the service-organizations window from ServiceOrgsDesc, with save, cancel,
 * apply-to-buildings and close commands.
 */
#include "dBuildOrgs.h"

#include "ServiceOrgsDesc.h"

TdBuildOrgsForm::TdBuildOrgsForm(TRegisterSession session, QWidget* parent)
    : TRegisterWindow(std::move(session), ServiceOrgsDesc::Desc(),
                      {SaveCommand(), CancelCommand(), Separator(),
                       ApplyToBuildsCommand(
                           QStringLiteral("Применить обслуживающие организации этого дома к другим домам")),
                       Separator(), CloseCommand()},
                      parent) {
    Start();
}

// Editability comes from the shared description through CellEditable.
bool TdBuildOrgsForm::IsCellEditable(const TreeNode& node, int column) {
    return CellEditable(ServiceOrgsDesc::Desc(), node, column);
}
