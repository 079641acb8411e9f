/*
 * Lists buildings whose contracts were terminated, from TerminatedDesc. Adding and deleting a
 * building runs SQL immediately, while in-place edits wait for Save. A yearly note command and a
 * context menu complete the window.
 */
#include "dDelBuilds.h"

#include "CommandRules.h"
#include "HSDialogs.h"
#include "TerminatedDesc.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "YearlyNote.h"

#include <QAction>

namespace {

QList<TCommandSpec> DelBuildsCommands() {
    TCommandSpec note = NoteCommand();
    note.hint = QStringLiteral("Примечание");
    return {AddCommand("actDelBuildIns", QStringLiteral("Добавить дом")),
            DeleteCommand("actDelBuildDel", QStringLiteral("Удалить дом")),
            Separator(),
            SaveCommand(),
            CancelCommand(),
            Separator(),
            note,
            Separator(),
            CloseCommand()};
}

} // namespace

TdDelBuildsForm::TdDelBuildsForm(TRegisterSession session, QWidget* parent)
    : TRegisterWindow(std::move(session), TerminatedDesc::Desc(), DelBuildsCommands(), parent) {
    // Scrolling ends the open cell edit.
    connect(VST1(), &TVSTree::scrolled, this, [this] { EndCellEdit(VST1()); });

    BindCommand(Action("actDelBuildIns"), [this] { actDelBuildInsExecute(); });
    BindCommand(
        Action("actDelBuildDel"), [this] { actDelBuildDelExecute(); },
        [this] { return CurrDelBuildRec() != nullptr; });
    BindCommand(Action("actNote"), [this] { EditYearlyNote(TRepNote::DelBuilds, FCurrYear, OrgINN()); });

    VSTContextMenu(VST1(), QStringLiteral("pmDelBuilds"),
                   {Action("actDelBuildIns"), Action("actDelBuildDel"), nullptr, actSave(), actCancel()});

    Start();
}

TDelBuildRec* TdDelBuildsForm::CurrDelBuildRec() const {
    TreeNode* n = VST1()->GetFirstSelected();
    return n ? &n->Rec<TDelBuildRec>() : nullptr;
}

void TdDelBuildsForm::actDelBuildInsExecute() {
    // Without a building selector in the session, nothing can be added.
    if (!FSession.selectBuilding)
        return;
    TBuildRec build;
    if (!FSession.selectBuilding(build))
        return;
    auto& rows = RowsOf<TDelBuildRec>();
    // A building already listed is only focused; no SQL runs.
    TreeNode* n = rows.FindRow(build.AHOUSEGUID);
    if (!n) {
        // The row is inserted in the database before it is added to the tree, as a level-1 row.
        rows.Run(TerminatedDesc::AddSQL(Scope(), build.AHOUSEGUID));
        TDelBuildRec r;
        r.ABuild = build;
        r.ABuild.ALevel = 1;
        n = rows.AddRow(nullptr, std::move(r));
    }
    VST1()->SetFocusedCell(n, 0);
    VST1()->ScrollIntoView(n);
}

void TdDelBuildsForm::actDelBuildDelExecute() {
    TreeNode* n = VST1()->GetFirstSelected();
    if (!n)
        return;
    const TBuildRec build = n->Rec<TDelBuildRec>().ABuild;
    if (!MsgConfirmFmt(QStringLiteral("Удалить здание %s\r\nиз списка обслуживаемых домов?"),
                       {BuildAddrText(build)}))
        return;
    // The removal SQL runs before the node is touched.
    GuardGone(n, [&] { Rows()->Run(TerminatedDesc::RemoveSQL(Scope(), build.AHOUSEGUID), true); });
    // Any cell edit is cancelled before the node is deleted.
    if (VST1()->IsEditing())
        VST1()->CancelEditNode();
    Rows()->DeleteNode(n);
}
