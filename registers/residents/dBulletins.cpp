#include "dBulletins.h"

#include "AddrImages.h"
#include "BuildCompare.h"
#include "BulletinRows.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "HSDialogs.h"
#include "SQLUtils.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "eBull.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QSqlQuery>

namespace {

QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

void FocusRow(TVSTree* tree, TreeNode* node) {
    tree->SetFocusedCell(node, std::max(tree->FocusedColumn(), 0));
    tree->ScrollIntoView(node);
}

} // namespace

TdBulletinsForm::TdBulletinsForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(
          std::move(session),
          {{AddCommand("actBullIns", QStringLiteral("Добавить объявление")),
            EditCommand("actBullEdt", QStringLiteral("Изменить объявление")),
            DeleteCommand("actBullDel", QStringLiteral("Удалить объявление")), Separator(), CloseCommand()},
           false,
           false},
          parent) {
    setObjectName(QStringLiteral("dBulletinsForm"));
    setWindowTitle(QStringLiteral("Объявления"));

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FVST1 = new TVSTree(FSplitter);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->setWordWrap(true);
    FVST1->SetDefaultRowHeight(36);
    FVST1->setRootIsDecorated(false);
    FVST1->setAllColumnsShowFocus(true);
    FVST1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 80, QStringLiteral("№ объявления"), 7, VSTFixedColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 90, QStringLiteral("Дата создания"), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 180, QStringLiteral("Заголовок объявления"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 240, QStringLiteral("Текст объявления"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 90, QStringLiteral("Показывать до"), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 100, QStringLiteral("Отображение"), 7, VSTColumnOptions, Qt::AlignLeft);
    FVST1->Model()->OnGetText = [](const TreeNode& n, int column) {
        return BullCellText(n.Rec<TBullRec>(), column);
    };

    FVST2 = new TVSTree(FSplitter);
    FVST2->setObjectName(QStringLiteral("VST2"));
    AddVSTColumn(FVST2, 269, QStringLiteral("Отображать только для этих домов"), 7,
                 VSTColumnOptions | coAllowClick, Qt::AlignLeft);
    FVST2->header()->setStretchLastSection(true);
    FVST2->setRootIsDecorated(false);
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST2->Model()->OnGetText = [](const TreeNode& n, int) { return BuildAddrText(n.Rec<TBuildRec>()); };
    FVST2->Model()->OnGetIcon = [](const TreeNode&, int) { return AddrImage(3); };
    FVST2->Model()->OnCompareNodes = [](const TreeNode& a, const TreeNode& b, int) {
        return CompareBuildRows(a.Rec<TBuildRec>(), b.Rec<TBuildRec>());
    };
    connect(FVST2, &TVSTree::headerClicked, this,
            [this](int column, Qt::MouseButton button) { VSTHeaderClickSort(FVST2, column, button); });
    FSplitter->addWidget(FVST1);
    FSplitter->addWidget(FVST2);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setSizes({600, 269});
    Body()->addWidget(FSplitter);

    BindCommand(actBullIns(), [this] { actBullInsExecute(); });
    BindCommand(actBullEdt(), [this] { actBullEdtExecute(); });
    BindCommand(
        actBullDel(), [this] { actBullDelExecute(); }, [this] { return CurrBull() != nullptr; });
    FActBuildIns = MakeAction(this, "actBuildIns", QStringLiteral("Добавить дом"),
                              QStringLiteral("Добавить дом в список"));
    FActBuildDel = MakeAction(this, "actBuildDel", QStringLiteral("Удалить дом"),
                              QStringLiteral("Удалить дом из списка"));
    BindCommand(
        FActBuildIns, [this] { actBuildInsExecute(); }, [this] { return CurrBull() != nullptr; });
    BindCommand(
        FActBuildDel, [this] { actBuildDelExecute(); },
        [this] { return CurrBull() && FVST2->GetFirstSelected() != nullptr; });
    FPmBulletins =
        VSTContextMenu(FVST1, QStringLiteral("pmBulletins"), {actBullIns(), actBullEdt(), actBullDel()});
    FPmBuilds = VSTContextMenu(FVST2, QStringLiteral("pmBuilds"), {FActBuildIns, FActBuildDel});

    // The building list follows the selected announcement.
    connect(FVST1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunCommand([this] { LoadBuilds(); }); });
    connect(FVST1->Model(), &QAbstractItemModel::modelReset, this,
            [this] { RunCommand([this] { LoadBuilds(); }); });

    Start();
}

TdBulletinsForm::~TdBulletinsForm() {
    // The grids' handlers use the window: the grids go first.
    delete FSplitter;
}

TBullRec* TdBulletinsForm::CurrBull() const {
    TreeNode* node = FVST1->GetFirstSelected();
    return node ? &node->Rec<TBullRec>() : nullptr;
}

void TdBulletinsForm::RefreshData() {
    QSqlQuery q = TDM::current()->query(BulletinsSQL(OrgINN()));
    TreeModel* m = FVST1->Model();
    TreeUpdate update(m);
    m->Clear();
    while (q.next())
        m->AddChild(nullptr, ReadBulletin(q));
}

void TdBulletinsForm::LoadBuilds() {
    if (OrgINN().isEmpty())
        return;
    const TBullRec* bull = CurrBull();
    const qint32 shown = bull && !bull->AAllBuild ? bull->ABullID : 0;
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
    QSqlQuery q = TDM::current()->query(BullBuildsSQL(shown));
    TreeUpdate update(m);
    while (q.next())
        m->AddChild(nullptr, ReadBullBuild(q));
}

void TdBulletinsForm::actBullInsExecute() {
    // An announcement belongs to the organization of the user who wrote it: one written here for
    // another organization would appear under the user's own.
    const TSessionUser user = FSession.User();
    if (OrgINN() != user.AOrgINN)
        MsgErrorAbort(
            QStringLiteral("Объявление публикуется от имени организации пользователя, который его "
                           "создал. Создать объявление другой организации нельзя: войдите в программу "
                           "под учетной записью этой организации."));
    TBullRec rec;
    rec.ABullEDate = QDateTime(QDate::currentDate().addDays(8), QTime(0, 0));
    rec.AAllBuild = true;
    if (!EditBull(rec, amIns, OrgINN(), user.AUserID))
        return;
    TreeModel* m = FVST1->Model();
    TreeNode* node = m->RootNodeCount() > 0 ? m->InsertNode(m->RootNode(0), amInsertBefore, rec)
                                            : m->AddChild(nullptr, rec);
    FocusRow(FVST1, node);
}

void TdBulletinsForm::actBullEdtExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!node)
        return;
    TBullRec rec = node->Rec<TBullRec>();
    if (!GuardGone(node, [&] { return EditBull(rec, amEdt, OrgINN(), FSession.User().AUserID); }))
        return;
    node->Rec<TBullRec>() = rec;
    FVST1->Model()->InvalidateNode(node);
}

void TdBulletinsForm::actBullDelExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!node)
        return;
    const TBullRec& rec = node->Rec<TBullRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить объявление \"%s\"?"), {rec.ABullNote}))
        return;
    ExecExpectingRow(
        QStringLiteral("DELETE FROM Bulletins WHERE ") + OwnBulletinCondition(rec.ABullID, OrgINN()), node);
    FVST1->Model()->DeleteNode(node);
    LoadBuilds();
}

void TdBulletinsForm::actBuildInsExecute() {
    TreeNode* bullNode = FVST1->GetFirstSelected();
    if (!bullNode || !FSession.selectBuilding)
        return;
    TBuildRec build;
    if (!FSession.selectBuilding(build))
        return;
    TreeModel* m = FVST2->Model();
    for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n)) {
        if (n->Rec<TBuildRec>().AHOUSEGUID == build.AHOUSEGUID) {
            FocusRow(FVST2, n);
            return;
        }
    }
    const qint32 bullId = bullNode->Rec<TBullRec>().ABullID;
    ExecSQLFmt(QStringLiteral("INSERT INTO Build_bulletins (HOUSEGUID, bull_id) VALUES (%s,%d)"),
               {StrToSQL(build.AHOUSEGUID), bullId});
    FShownBullID = bullId;
    FocusRow(FVST2, m->AddChild(nullptr, build));
    if (bullNode->Rec<TBullRec>().AAllBuild)
        SetAllBuild(bullNode, false);
}

void TdBulletinsForm::actBuildDelExecute() {
    TreeNode* bullNode = FVST1->GetFirstSelected();
    TreeNode* buildNode = FVST2->GetFirstSelected();
    if (!bullNode || !buildNode)
        return;
    ExecSQLFmt(QStringLiteral("DELETE FROM Build_bulletins WHERE HOUSEGUID = %s AND bull_id = %d"),
               {StrToSQL(buildNode->Rec<TBuildRec>().AHOUSEGUID), bullNode->Rec<TBullRec>().ABullID});
    FVST2->Model()->DeleteNode(buildNode);
    if (FVST2->Model()->RootNodeCount() == 0)
        SetAllBuild(bullNode, true);
}

// The flag follows the building list; the record changes only when the statement succeeded.
void TdBulletinsForm::SetAllBuild(TreeNode* bull, bool allBuild) {
    TBullRec& rec = bull->Rec<TBullRec>();
    ExecSQLFmt(QStringLiteral("UPDATE Bulletins SET all_build = %d WHERE bull_id = %d"),
               {allBuild ? 1 : 0, rec.ABullID});
    rec.AAllBuild = allBuild;
    FVST1->Model()->InvalidateNode(bull);
}
