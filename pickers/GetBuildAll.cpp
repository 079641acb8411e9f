/*
 * Implements the all-buildings picker. The first tab holds an address tree that loads as it goes;
 * a hidden second tab holds the current buildings of the object last opened by double-click. The
 * tree reads the regions once in LoadTop, and reads an object's children only when it is expanded
 * or double-clicked. FCurrAddrObj is a copy of the opened object, and the building list, its label
 * and new-building creation all refer to it. OK accepts a building only when CheckBuildFree finds
 * it unserved for FOrgINN.
 */
#include "GetBuildAll.h"

#include "AddrImages.h"
#include "AddrTree.h"
#include "BuildListView.h"
#include "BuildOwner.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "FormOnce.h"
#include "LazyTreeModel.h"
#include "NewBuild.h"
#include "NewBuildData.h"
#include "PickerToolBar.h"
#include "RunPicker.h"
#include "VSTree.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const int TabAddr = 0;
const int TabBuilds = 1;

} // namespace

TGetBuildAllForm::TGetBuildAllForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetBuildAllForm"));
    setWindowTitle(QStringLiteral("Выбор дома (все дома)"));
    resize(520, 600);

    QVBoxLayout* layout = CreatePickerLayout(this, FActOK, FActCancel);

    FPcMain = new QTabWidget(this);
    FPcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(FPcMain, 1);

    // The address tree.
    FAddrModel = new TLazyTreeModel(this);
    FAddrModel->AddColumn(QString());
    FAddrModel->OnGetText = [](const TreeNode& node, int) { return AddrNodeText(node.Rec<TAddrObjRec>()); };
    FAddrModel->OnGetIcon = [](const TreeNode& node, int) {
        return AddrImage(AddrNodeImage(node.Rec<TAddrObjRec>().AAOLEVEL));
    };
    // Expand arrows come from AChildCount, so they appear before any child is read.
    FAddrModel->OnHasChildren = [](const TreeNode& node) { return node.Rec<TAddrObjRec>().AChildCount > 0; };
    // Children are read through LoadAddrObjects with this node as parent, which also sets their
    // address texts.
    FAddrModel->OnInitChildren = [this](TreeNode& node) {
        std::vector<TAddrObjRec> children = LoadAddrObjects(&node.Rec<TAddrObjRec>());
        for (TAddrObjRec& child : children)
            FAddrModel->AddChild(&node, std::move(child));
    };
    FVST1 = new QTreeView(FPcMain);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->setModel(FAddrModel);
    FVST1->header()->setVisible(false);
    FVST1->header()->setStretchLastSection(true);
    FVST1->setUniformRowHeights(true);
    FVST1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click goes to AddrDoubleClicked, which expands the node itself when it loads
    // children.
    FVST1->setExpandsOnDoubleClick(false);
    FPcMain->addTab(FVST1, QStringLiteral("Адреса"));

    // The buildings of an address object.
    FVST2 = new TVSTree(FPcMain);
    FVST2->setObjectName(QStringLiteral("VST2"));
    SetUpBuildList(FVST2);
    FPcMain->addTab(FVST2, QStringLiteral("Здания"));
    // The buildings tab stays hidden until ShowBuildings fills it.
    FPcMain->setTabVisible(TabBuilds, false);

    FActNewBuild = new QAction(AddrImage(5), QStringLiteral("Создать новый дом"), this);
    FActNewBuild->setObjectName(QStringLiteral("actNewBuild"));
    FActNewBuild->setToolTip(FActNewBuild->text());
    FPmBuilds = new QMenu(this);
    FPmBuilds->setObjectName(QStringLiteral("pmBuilds"));
    FPmBuilds->addAction(FActNewBuild);
    FVST2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FVST2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPmBuilds->popup(FVST2->viewport()->mapToGlobal(pos)); });

    FLbStatus = new QLabel(QStringLiteral(" "), this);
    FLbStatus->setObjectName(QStringLiteral("lbStatus"));
    FLbStatus->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FLbStatus);

    BindOkCancel(
        this, FActOK, FActCancel, [this] { actOKExecute(); }, [this] { return actOKUpdate(); }, FVST2);
    BindCommand(
        FActNewBuild, [this] { NewBuild(); }, [this] { return actNewBuildUpdate(); });
    connect(FVST1, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand([this] { AddrDoubleClicked(); }); });
    // A view that is not laid out yet does not fetch on expanding; the children are loaded here then.
    connect(FVST1, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        RunCommand([this, index] { LoadChildren(FAddrModel->NodeAt(index)); });
    });
}

void TGetBuildAllForm::LoadTop() {
    // Regions are read only once per dialog, so later SelectBuild calls keep the tree as the user
    // left it.
    if (FAddrModel->RootNodeCount() > 0)
        return;
    std::vector<TAddrObjRec> regions = LoadAddrObjects(nullptr);
    FAddrModel->BeginUpdate();
    for (TAddrObjRec& region : regions)
        FAddrModel->AddChild(nullptr, std::move(region));
    FAddrModel->EndUpdate();
}

void TGetBuildAllForm::LoadChildren(TreeNode* node) {
    FAddrModel->InitChildren(node);
}

const TAddrObjRec* TGetBuildAllForm::CurrAddrObj() const {
    const QModelIndexList rows = FVST1->selectionModel()->selectedRows();
    const TreeNode* node = rows.isEmpty() ? nullptr : FAddrModel->NodeAt(rows.first());
    return node ? &node->Rec<TAddrObjRec>() : nullptr;
}

const TBuildRec* TGetBuildAllForm::CurrAddrBuild() const {
    const TreeNode* node = FVST2->GetFirstSelected();
    return node ? &node->Rec<TBuildRec>() : nullptr;
}

void TGetBuildAllForm::AddrDoubleClicked() {
    const QModelIndexList rows = FVST1->selectionModel()->selectedRows();
    TreeNode* node = rows.isEmpty() ? nullptr : FAddrModel->NodeAt(rows.first());
    if (!node)
        return;
    const TAddrObjRec& obj = node->Rec<TAddrObjRec>();
    // Example: the first double-click on an object with children and buildings loads and expands
    // it. The next double-click, with the children loaded, opens its buildings. An object with
    // neither does nothing.
    if (!FAddrModel->ChildrenInitialized(node) && obj.AChildCount > 0) {
        LoadChildren(node);
        FVST1->expand(FAddrModel->IndexOf(node));
    } else if (obj.ABuildCntAct > 0) {
        ShowBuildings();
    }
}

void TGetBuildAllForm::ShowBuildings() {
    const TAddrObjRec* obj = CurrAddrObj();
    if (!obj || obj->ABuildCntAct <= 0)
        return;
    // This is a copy, so the building list and NewBuild keep their object when the tree selection
    // moves.
    FCurrAddrObj = *obj;
    FPcMain->setTabText(TabBuilds, FCurrAddrObj.AFORMALNAME);
    TreeModel* list = FVST2->Model();
    list->BeginUpdate();
    list->Clear();
    try {
        std::vector<TBuildRec> builds = LoadAddrBuilds(FCurrAddrObj);
        for (TBuildRec& b : builds)
            list->AddChild(nullptr, std::move(b));
    } catch (...) {
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
    SetBuildCountLabel();
    FPcMain->setTabVisible(TabBuilds, true);
    FPcMain->setCurrentIndex(TabBuilds);
}

void TGetBuildAllForm::SetBuildCountLabel() {
    FLbStatus->setText(AddrBuildsLabel(FCurrAddrObj, FVST2->Model()->RootNodeCount()));
}

void TGetBuildAllForm::NewBuild() {
    // FCurrAddrObj stays empty until ShowBuildings has opened an object.
    if (FCurrAddrObj.AAOGUID.isEmpty())
        return;
    TBuildRec build = NewBuildOn(FCurrAddrObj);
    // The row is added only when CreateBuild returns true.
    if (!CreateBuild(build))
        return;
    TreeNode* node = FVST2->Model()->AddChild(nullptr, std::move(build));
    SetBuildCountLabel();
    FVST2->SetFocusedCell(node, 0);
    FVST2->ScrollIntoView(node);
}

bool TGetBuildAllForm::actNewBuildUpdate() const {
    return !FCurrAddrObj.AAOGUID.isEmpty();
}

void TGetBuildAllForm::actOKExecute() {
    const TBuildRec* build = CurrAddrBuild();
    if (!build)
        return;
    // The building is checked again at OK. A served or missing building keeps the dialog open
    // after the message.
    if (CheckBuildFree(*build, FOrgINN))
        accept();
}

bool TGetBuildAllForm::actOKUpdate() const {
    return CurrAddrBuild() != nullptr;
}

bool SelectBuild(TBuildRec& build, const QString& orgINN) {
    TGetBuildAllForm& form = CreateFormOnce<TGetBuildAllForm>();
    // The INN is set first, so CheckBuildFree at OK uses this call's INN. LoadTop can raise on
    // first use, and then no dialog is shown.
    form.SetOrgINN(orgINN);
    form.LoadTop();
    return RunPicker(form, &TGetBuildAllForm::CurrBuild, build);
}
