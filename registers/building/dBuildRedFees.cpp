/*
 * Lists fee-reduction cases through a TListWindow built from RedFeesDesc with EditRedFees as the
 * editor. It adds a yearly note command and a context menu with the add, edit and delete actions.
 */
#include "dBuildRedFees.h"

#include "CommandRules.h"
#include "RedFeesDesc.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "YearlyNote.h"
#include "eRedFees.h"

#include <QAction>

namespace {

QList<TCommandSpec> RedFeesCommands() {
    // Only the note command's hint is changed; the rest of the command comes from NoteCommand().
    TCommandSpec note = NoteCommand();
    note.hint = QStringLiteral("Примечания");
    return {AddCommand("actRefFeesIns", QStringLiteral("Добавить документ")),
            EditCommand("actRedFeesEdt", QStringLiteral("Изменить запись")),
            DeleteCommand("actRedFeesDel", QStringLiteral("Удалить документ")),
            Separator(),
            note,
            Separator(),
            CloseCommand()};
}

} // namespace

TdBuildRedFeesForm::TdBuildRedFeesForm(TRegisterSession session, QWidget* parent)
    : TListWindow(std::move(session), RedFeesDesc::List(), EditRedFees, RedFeesCommands(), parent) {
    // The note is kept per organization and current year.
    BindCommand(Action("actNote"), [this] { EditYearlyNote(TRepNote::RedFees, FCurrYear, OrgINN()); });
    VSTContextMenu(VST1(), QStringLiteral("pmRedFees"),
                   {Action("actRefFeesIns"), Action("actRedFeesEdt"), Action("actRedFeesDel")});
    Start();
}

const TServiceRec* TdBuildRedFeesForm::CurrRedFeesServRec() const {
    return CurrentSection<TServiceRec>();
}

TRedFeesRec* TdBuildRedFeesForm::CurrRedFeesRec() const {
    return CurrentRec<TRedFeesRec>();
}

// Passed straight through to RedFeesDesc.
int TdBuildRedFeesForm::NextRegNum(const QString& orgINN) {
    return RedFeesDesc::NextRegNum(orgINN);
}
