/*
 * Builds a register window from a look and a rows-model factory. The constructor names the window,
 * creates the rows model on the window's connection and the grid over it with the look's columns.
 * Only when some column is edited in place does it hook editor creation and editability to the
 * model. Loading, saving and reverting pass straight to the model. "Применить к домам…" first asks
 * for a save, then opens the bulk fill dialog.
 */
#include "RegisterWindow.h"

#include "BulkFillDlg.h"
#include "CommandRules.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QComboBox>

TRegisterWindow::TRegisterWindow(TRegisterSession session, const TLook& look, QList<TCommandSpec> commands,
                                 const std::function<TRowsModel*(TDM&)>& makeRows, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {std::move(commands), ScopeHasYear(look.scope), ScopeHasBuilding(look.scope)}, parent),
      FScope(look.scope) {
    setObjectName(look.formName);
    setWindowTitle(look.caption);
    // A register of the organization: the save question names no building.
    if (!ScopeHasBuilding(FScope))
        FSaveQuestion = QStringLiteral("Сохранить изменения?");

    // The model must exist before the grid, which is built over it.
    FRows = makeRows(Connection());
    FVST1 = new TVSTree(this, FRows);
    FVST1->setObjectName(look.gridName);
    FVST1->SetGridLines(look.gridLines);
    if (look.rowHeight > 0)
        FVST1->SetDefaultRowHeight(look.rowHeight);
    FVST1->SetSearchAllColumns(look.searchAllColumns);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddColumns(FVST1, look.columns);
    Body()->addWidget(FVST1);

    TRowsModel* rows = FRows;
    // Both paths end in ConnectApply, so the apply command is bound whether or not cells are
    // edited.
    if (!look.editsCells) {
        ConnectApply();
        return;
    }
    // The model decides each cell's editor: a cell with no setup gets none, and an inspector host
    // picks vtInsp over vtTabl.
    FVST1->OnCreateEditor = [rows](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        const std::optional<TEditorSetup> setup = rows->EditorFor(n, column);
        if (!setup)
            return nullptr;
        const TCellEditor& e = setup->editor;
        return CreateVSTEditor(e.inspectorHost ? vtInsp : vtTabl, setup->value, setup->text, QString(),
                               e.decimals, e.maximum, e.minimum, e.maxLength, quint32(e.kind));
    };
    VSTEditableCells(FVST1, [rows](const TreeNode& n, int column) { return rows->IsEditable(n, column); });
    ConnectApply();
}

void TRegisterWindow::ConnectApply() {
    // Bound only when the commands include actApplyToBuilds, and enabled only with a building
    // chosen and at least one top-level row.
    if (QAction* apply = Action("actApplyToBuilds"))
        BindCommand(
            apply, [this] { actApplyToBuildsExecute(); },
            [this] { return HasBuilding() && FRows->RootNodeCount() > 0; });
}

void TRegisterWindow::AddColumns(TVSTree* grid, const std::vector<TColumnLook>& columns) {
    for (const TColumnLook& c : columns)
        AddVSTColumn(grid, c.width, c.caption, 7, c.fixed ? VSTFixedColumnOptions : VSTColumnOptions,
                     c.alignment);
}

TCommandSpec ApplyToBuildsCommand(const QString& hint) {
    return {"actApplyToBuilds", QStringLiteral("Применить к домам…"), hint, QStyle::SP_ArrowForward};
}

TRegisterWindow::~TRegisterWindow() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

TRowsScope TRegisterWindow::Scope() const {
    // An organization register still passes whatever house GUID FCurrBuild holds.
    return {OrgINN(), FCurrBuild.AHOUSEGUID, FCurrYear};
}

void TRegisterWindow::actApplyToBuildsExecute() {
    if (!CheckSaved())
        return;
    // The saved rows: changes the user chose not to save are not applied.
    const TRowsModel* rows = FRows;
    TBulkFillDlg::Open(this,
                       TBulkFillDlg::TSetup::Apply(*rows->KeptRows(), OrgINN(), FCurrYear, rows->ApplyTitle(),
                                                   FCurrBuild.AHOUSEGUID, FVST1,
                                                   [rows](const TreeNode& n) { return rows->SavedRow(n); }));
}

void TRegisterWindow::RefreshData() {
    // For example, a building register with a year list is ready only with a building chosen and
    // at least one year listed. An organization register without years needs only a non-empty INN.
    // When not ready, any rows are cleared inside one tree update and nothing is read.
    const bool ready = (ScopeHasBuilding(FScope) ? HasBuilding() : !OrgINN().isEmpty()) &&
                       (!ScopeHasYear(FScope) || edYear()->count() > 0);
    if (!ready) {
        if (FRows->RootNodeCount() > 0) {
            TreeUpdate update(FRows);
            FRows->Clear();
        }
        return;
    }
    FRows->Load(Scope());
}

void TRegisterWindow::SaveChanges() {
    FRows->Save();
}

void TRegisterWindow::RevertAll() {
    FRows->Revert();
}
