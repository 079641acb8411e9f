/*
 * Builds the announcements window: the inherited list of announcements and, beside it in a
 * splitter, the buildings the selected announcement is restricted to. Selecting an announcement or
 * resetting the rows calls LoadBuilds, which skips the query when the same announcement is already
 * shown. Adding or removing a building writes to the database first, then changes the grid, and
 * keeps the announcement's all-building flag in step: off once a building is added, on again when
 * the last one goes.
 */
#include "dBulletins.h"

#include "AddrImages.h"
#include "BuildCompare.h"
#include "BulletinRows.h"
#include "BulletinsDesc.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "eBull.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>

namespace {

// Creates an action owned by owner, with name as its object name and hint as both tooltip and
// status-bar text.
QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

// Keeps the focused column, or uses column 0 when none is focused (FocusedColumn below 0), then
// scrolls the row into view.
void FocusRow(TVSTree* tree, TreeNode* node) {
    tree->SetFocusedCell(node, std::max(tree->FocusedColumn(), 0));
    tree->ScrollIntoView(node);
}

} // namespace

TdBulletinsForm::TdBulletinsForm(TRegisterSession session, QWidget* parent)
    : TListWindow(std::move(session), BulletinsDesc::List(), EditBull,
                  {AddCommand("actBullIns", QStringLiteral("Добавить объявление")),
                   EditCommand("actBullEdt", QStringLiteral("Изменить объявление")),
                   DeleteCommand("actBullDel", QStringLiteral("Удалить объявление")), Separator(),
                   CloseCommand()},
                  parent) {
    VST1()->setWordWrap(true);
    VST1()->setRootIsDecorated(false);
    VST1()->setAllColumnsShowFocus(true);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FVST2 = new TVSTree(FSplitter);
    FVST2->setObjectName(QStringLiteral("VST2"));
    AddVSTColumn(FVST2, 269, QStringLiteral("Отображать только для этих домов"), 7,
                 VSTColumnOptions | coAllowClick, Qt::AlignLeft);
    FVST2->header()->setStretchLastSection(true);
    FVST2->setRootIsDecorated(false);
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Building rows hold TBuildRec values, and their text, icon and sort order all come from that
    // record.
    FVST2->Model()->OnGetText = [](const TreeNode& n, int) { return BuildAddrText(n.Rec<TBuildRec>()); };
    FVST2->Model()->OnGetIcon = [](const TreeNode&, int) { return AddrImage(3); };
    FVST2->Model()->OnCompareNodes = [](const TreeNode& a, const TreeNode& b, int) {
        return CompareBuildRows(a.Rec<TBuildRec>(), b.Rec<TBuildRec>());
    };
    connect(FVST2, &TVSTree::headerClicked, this,
            [this](int column, Qt::MouseButton button) { VSTHeaderClickSort(FVST2, column, button); });
    // The inherited grid leaves the body for the splitter, which takes its place; the
    // announcements stretch while the building list keeps its 269 pixels.
    Body()->removeWidget(VST1());
    FSplitter->addWidget(VST1());
    FSplitter->addWidget(FVST2);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setSizes({600, 269});
    Body()->addWidget(FSplitter);

    FActBuildIns = MakeAction(this, "actBuildIns", QStringLiteral("Добавить дом"),
                              QStringLiteral("Добавить дом в список"));
    FActBuildDel = MakeAction(this, "actBuildDel", QStringLiteral("Удалить дом"),
                              QStringLiteral("Удалить дом из списка"));
    // Adding needs a current announcement; removing also needs a selected building.
    BindCommand(
        FActBuildIns, [this] { actBuildInsExecute(); }, [this] { return CurrBull() != nullptr; });
    BindCommand(
        FActBuildDel, [this] { actBuildDelExecute(); },
        [this] { return CurrBull() && FVST2->GetFirstSelected() != nullptr; });
    FPmBulletins =
        VSTContextMenu(VST1(), QStringLiteral("pmBulletins"), {actBullIns(), actBullEdt(), actBullDel()});
    FPmBuilds = VSTContextMenu(FVST2, QStringLiteral("pmBuilds"), {FActBuildIns, FActBuildDel});

    // The building list follows the selected announcement.
    connect(VST1()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunCommand([this] { LoadBuilds(); }); });
    // A reset of the rows may leave another announcement selected, so the buildings are reloaded
    // too.
    connect(Rows(), &QAbstractItemModel::modelReset, this, [this] { RunCommand([this] { LoadBuilds(); }); });

    Start();
}

TdBulletinsForm::~TdBulletinsForm() {
    // The grids call back into the window: the building list goes first, and the announcements
    // no longer reach it.
    VST1()->selectionModel()->disconnect(this);
    Rows()->disconnect(this);
    delete FVST2;
}

TBullRec* TdBulletinsForm::CurrBull() const {
    return CurrentRec<TBullRec>();
}

void TdBulletinsForm::LoadBuilds() {
    if (OrgINN().isEmpty())
        return;
    const TBullRec* bull = CurrBull();
    // Only a restricted announcement has buildings to show; an all-building announcement, or no
    // selection, gives 0 and an empty list.
    const qint32 shown = bull && !bull->AAllBuild ? bull->ABullID : 0;
    // The reload is skipped when the same id is shown with a non-empty list; a shown id whose list
    // is empty is queried again.
    if (shown == FShownBullID && (shown == 0 || FVST2->Model()->RootNodeCount() > 0))
        return;
    TreeModel* m = FVST2->Model();
    {
        TreeUpdate update(m);
        m->Clear();
        FShownBullID = shown;
    }
    if (shown == 0)
        return;
    const std::vector<TBuildRec> builds = LoadBullBuilds(Connection(), shown);
    TreeUpdate update(m);
    for (const TBuildRec& b : builds)
        m->AddChild(nullptr, b);
}

void TdBulletinsForm::actBuildInsExecute() {
    TreeNode* bullNode = VST1()->GetFirstSelected();
    if (!bullNode || !FSession.selectBuilding)
        return;
    TBuildRec build;
    if (!FSession.selectBuilding(build))
        return;
    TreeModel* m = FVST2->Model();
    // A building already listed, compared by house GUID, is only focused and not added twice.
    for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n)) {
        if (n->Rec<TBuildRec>().AHOUSEGUID == build.AHOUSEGUID) {
            FocusRow(FVST2, n);
            return;
        }
    }
    const qint32 bullId = bullNode->Rec<TBullRec>().ABullID;
    AddBullBuild(Connection(), bullId, build.AHOUSEGUID);
    // Recording the id makes the next LoadBuilds for this announcement keep the list with the new
    // row instead of querying again.
    FShownBullID = bullId;
    FocusRow(FVST2, m->AddChild(nullptr, build));
    // The first building restricts an announcement that was shown for all buildings.
    if (bullNode->Rec<TBullRec>().AAllBuild)
        SetAllBuild(bullNode, false);
}

void TdBulletinsForm::actBuildDelExecute() {
    TreeNode* bullNode = VST1()->GetFirstSelected();
    TreeNode* buildNode = FVST2->GetFirstSelected();
    if (!bullNode || !buildNode)
        return;
    // The link is removed in the database, by announcement id and house GUID, before the row is
    // deleted.
    RemoveBullBuild(Connection(), bullNode->Rec<TBullRec>().ABullID, buildNode->Rec<TBuildRec>().AHOUSEGUID);
    FVST2->Model()->DeleteNode(buildNode);
    // With the last building gone, the announcement applies to every building again.
    if (FVST2->Model()->RootNodeCount() == 0)
        SetAllBuild(bullNode, true);
}

// The flag follows the building list; the record changes only when the statement succeeded.
void TdBulletinsForm::SetAllBuild(TreeNode* bull, bool allBuild) {
    TBullRec& rec = bull->Rec<TBullRec>();
    SetBullAllBuild(Connection(), rec.ABullID, allBuild);
    rec.AAllBuild = allBuild;
    // Repaints the announcement row so the changed flag shows.
    Rows()->InvalidateNode(bull);
}
