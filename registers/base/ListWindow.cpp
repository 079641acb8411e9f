/*
 * Carries out the add, edit and delete commands of a list window through the untyped TListOps that
 * the templated constructor fills in. Setup stores them, builds the sections side when there is
 * one, and ties each command to its enabled check. Selecting a section calls ShowSection, which
 * hides every row outside that section. Each command acts on ActedRow, so a row that shows the
 * record above it passes the command to that record.
 */
#include "ListWindow.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "HSDialogs.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

TListWindow::~TListWindow() {
    // The sections' grid calls back into the window: it goes first.
    delete FVST2;
}

TreeNode* TListWindow::Selected(const TVSTree* grid) {
    return grid->GetFirstSelected();
}

// FVST2 stays nullptr unless makeSections is set, and every section path tests FVST2 for that
// reason. Edit may be enabled by editWithoutRow even when no row is selected; actEditExecute then
// returns without doing anything.
void TListWindow::Setup(TListOps ops) {
    FOps = std::move(ops);
    if (FOps.makeSections)
        BuildSections();

    if (FOps.editOnDoubleClick) {
        connect(VST1(), &QAbstractItemView::doubleClicked, this, [this] {
            if (ActedRow())
                RunCommand([this] { actEditExecute(); });
        });
    }
    QAction* insert = Action(FOps.insertCommand);
    QAction* edit = Action(FOps.editCommand);
    QAction* remove = Action(FOps.deleteCommand);
    BindCommand(
        insert, [this] { actInsertExecute(); }, [this] { return CanInsert(); });
    BindCommand(
        edit, [this] { actEditExecute(); }, [this] { return FOps.editWithoutRow || ActedRow() != nullptr; });
    BindCommand(
        remove, [this] { actDeleteExecute(); }, [this] { return ActedRow() != nullptr; });
}

// Puts the sections grid on the left of a splitter and moves the rows grid out of the body into
// the right pane, below the label. Stretch factor 1 on the right pane gives it the extra width.
// The selection signal is connected before Load.
void TListWindow::BuildSections() {
    FSections = FOps.makeSections(Connection());
    auto* splitter = new QSplitter(this);
    FVST2 = new TVSTree(splitter, FSections);
    FVST2->setObjectName(FOps.sectionsLook.gridName);
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST2->setItemsExpandable(false);
    if (FOps.sectionsWidth > 0)
        FVST2->setFixedWidth(FOps.sectionsWidth);
    AddColumns(FVST2, FOps.sectionsLook.columns);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    FLabel = new QLabel(right);
    FLabel->setObjectName(FOps.labelName);
    FLabel->setAutoFillBackground(true);
    QPalette white = FLabel->palette();
    white.setColor(QPalette::Window, Qt::white);
    FLabel->setPalette(white);
    if (FOps.labelBold) {
        QFont bold = FLabel->font();
        bold.setBold(true);
        FLabel->setFont(bold);
    }
    FLabel->setContentsMargins(6, 4, 6, 4);
    rightLayout->addWidget(FLabel);
    Body()->removeWidget(VST1());
    rightLayout->addWidget(VST1());
    splitter->setStretchFactor(1, 1);
    Body()->addWidget(splitter);

    connect(FVST2->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowSection(); });
    FSections->Load(Scope());
}

// Applies the section filter and label again to the rows left by the base refresh.
void TListWindow::RefreshData() {
    TRegisterWindow::RefreshData();
    ShowSection();
}

void TListWindow::ShowSection() {
    if (!FVST2)
        return;
    const TreeNode* section = Selected(FVST2);
    FLabel->setText(section ? FOps.sectionLabel(*section) : QString());
    // Clears the row selection so that no row hidden by the new section stays selected.
    VSTClearSelection(VST1());
    TRowsModel* rows = Rows();
    for (TreeNode* n = rows->GetFirst(); n; n = rows->GetNext(n))
        rows->SetHidden(n, !section || !FOps.inSection(*n, *section));
}

TEditTarget TListWindow::Target() const {
    return {&Rows()->Connection(), Rows()->Scope(), FSession.User()};
}

// Goes up only one level. A building row that shows its finding yields the finding.
TreeNode* TListWindow::ActedRow() const {
    TreeNode* n = Selected(VST1());
    if (n && FOps.showsAbove && FOps.showsAbove(*n))
        n = n->Parent();
    return n;
}

// Building-scoped registers need a building first. After that, a list without sections always
// accepts new rows, and a list with sections accepts them only when the selected section holds
// rows.
bool TListWindow::CanInsert() const {
    if (ScopeHasBuilding(ScopeKind()) && !HasBuilding())
        return false;
    if (!FVST2)
        return true;
    const TreeNode* section = Selected(FVST2);
    return section && FOps.holdsRows(*section);
}

void TListWindow::actInsertExecute() {
    // Checked again, so the command does nothing when the current state does not allow an insert.
    if (!CanInsert())
        return;
    TreeNode* n = nullptr;
    try {
        n = FOps.insert(FVST2 ? Selected(FVST2) : nullptr);
    } catch (const EFieldRefused& e) {
        // A record the list refuses becomes an error message. A nullptr result means the editor
        // was not confirmed, and nothing is listed.
        MsgErrorAbort(e.message());
    }
    if (!n)
        return;
    VST1()->setFocus();
    VST1()->SetFocusedCell(n, 0);
    VST1()->ScrollIntoView(n);
    RowAdded(*n);
}

void TListWindow::actEditExecute() {
    TreeNode* n = ActedRow();
    if (!n)
        return;
    GuardGone(n, [&] { FOps.edit(*n); });
}

// The order is: confirm, then BeforeDelete, then the statement, then removal of the node, then
// RowDeleted. A false from BeforeDelete stops the sequence before any statement runs.
void TListWindow::actDeleteExecute() {
    TreeNode* n = ActedRow();
    if (!n)
        return;
    if (!MsgConfirm(FOps.deleteQuestion(*n)))
        return;
    if (!BeforeDelete(*n))
        return;
    GuardGone(n, [&] { Rows()->Run(FOps.deleteSQL(*n), true); });
    // The rows below go with it.
    Rows()->DeleteNode(n);
    RowDeleted();
}
