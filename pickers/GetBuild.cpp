/*
 * Implements the served-stock picker. The dialog keeps the loaded list of one organization,
 * filters it by search words, and attaches or detaches buildings by running SQL scripts at once.
 * ShowOrg sets FOrgINN, which adding uses, and reloads only for a new INN. Adding goes through
 * SelectBuild, the all-buildings picker; deleting asks for confirmation first. Both then refresh
 * the count in the caption.
 */
#include "GetBuild.h"

#include "BuildCompare.h"
#include "BuildListView.h"
#include "BuildRec.h"
#include "CommandRules.h"
#include "FormOnce.h"
#include "GetBuildAll.h"
#include "HSDialogs.h"
#include "PickerToolBar.h"
#include "RunPicker.h"
#include "SQLUtils.h"
#include "ServedBuilds.h"
#include "VSTree.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

TGetBuildForm::TGetBuildForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetBuildForm"));
    setWindowTitle(QStringLiteral("Обслуживаемый жилфонд"));
    resize(480, 560);

    QVBoxLayout* layout = CreatePickerLayout(this, FActOK, FActCancel);

    FEdSearch = AddSearchBar(this, layout, QStringLiteral("Поиск (адрес): "));
    FEdSearch->setClearButtonEnabled(true);
    connect(FEdSearch, &QLineEdit::textChanged, this, &TGetBuildForm::ApplySearch);
    connect(FEdSearch, &QLineEdit::returnPressed, this, &TGetBuildForm::SearchReturnPressed);

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    SetUpBuildList(FVST1);
    // Sorting uses CompareBuildRows, so a sorted list follows level, town, street and house order.
    FVST1->Model()->OnCompareNodes = [](const TreeNode& a, const TreeNode& b, int) {
        return CompareBuildRows(a.Rec<TBuildRec>(), b.Rec<TBuildRec>());
    };
    layout->addWidget(FVST1, 1);

    FActAdd = new QAction(QStringLiteral("Добавить дом в перечень обслуживаемых домов"), this);
    FActAdd->setObjectName(QStringLiteral("actAdd"));
    FActAdd->setToolTip(FActAdd->text());
    FActDel = new QAction(QStringLiteral("Удалить дом из перечня"), this);
    FActDel->setObjectName(QStringLiteral("actDel"));
    FActDel->setToolTip(QStringLiteral("Удалить дом из перечня обслуживаемых домов"));
    // The Delete key in the list, with the same question.
    FActDel->setShortcut(QKeySequence(Qt::Key_Delete));
    // The action belongs to the dialog, so Delete works while the focus is on the dialog or any of
    // its children.
    FActDel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FActDel);
    FPmList = new QMenu(this);
    FPmList->setObjectName(QStringLiteral("pmList"));
    FPmList->addAction(FActAdd);
    FPmList->addAction(FActDel);
    FVST1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FVST1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPmList->popup(FVST1->viewport()->mapToGlobal(pos)); });

    BindOkCancel(
        this, FActOK, FActCancel, [this] { actOKExecute(); }, [this] { return actOKUpdate(); }, FVST1);
    BindCommand(FActAdd, [this] { actAddExecute(); });
    BindCommand(
        FActDel, [this] { actDelExecute(); }, [this] { return actDelUpdate(); });
}

void TGetBuildForm::ShowOrg(const QString& orgINN) {
    // FOrgINN changes even when the list is kept, so adding acts for the INN of this call.
    FOrgINN = orgINN;
    if (!FLoaded || FLoadedINN != orgINN)
        LoadBuilds(orgINN);
}

void TGetBuildForm::LoadBuilds(const QString& orgINN) {
    // The flags are cleared before loading, so a failed load leaves FLoaded false and the next
    // ShowOrg loads again.
    FLoaded = false;
    FLoadedINN.clear();
    FVST1->BeginUpdate();
    FVST1->Clear();
    FVST1->EndUpdate();
    if (orgINN.isEmpty()) {
        setWindowTitle(QStringLiteral("Обслуживаемый жилфонд"));
        // An empty INN counts as loaded with FLoadedINN empty, so a repeated empty call does not
        // reload.
        FLoaded = true;
        return;
    }
    std::vector<TBuildRec> rows;
    try {
        rows = LoadServedBuilds(orgINN);
    } catch (...) {
        // The caption shows the emptied list before the error goes on to the caller.
        UpdateCaption();
        throw;
    }
    FVST1->BeginUpdate();
    for (TBuildRec& b : rows)
        FVST1->Model()->AddChild(nullptr, std::move(b));
    FVST1->EndUpdate();
    FLoaded = true;
    FLoadedINN = orgINN;
    UpdateCaption();
    // Applies the current search text to the new rows.
    ApplySearch();
}

void TGetBuildForm::ApplySearch() {
    // Example: "abc 12" shows only the rows whose address contains both words, in any case. An
    // empty field gives no words and shows every row.
    const QStringList words = FEdSearch->text().simplified().split(u' ', Qt::SkipEmptyParts);
    TreeModel* model = FVST1->Model();
    for (int i = 0; i < model->RootNodeCount(); ++i) {
        TreeNode* node = model->RootNode(i);
        const QString address = BuildAddrText(node->Rec<TBuildRec>());
        bool shown = true;
        for (const QString& word : words)
            shown = shown && address.contains(word, Qt::CaseInsensitive);
        FVST1->SetHidden(node, !shown);
        // A hidden row is not the one OK would choose.
        if (!shown && FVST1->IsSelected(node))
            FVST1->SetSelected(node, false);
    }
}

void TGetBuildForm::SearchReturnPressed() {
    // Does nothing when the search hides every row.
    if (TreeNode* first = FVST1->GetFirstVisible()) {
        FocusRow(first);
        FVST1->setFocus();
    }
}

void TGetBuildForm::UpdateCaption() {
    setWindowTitle(ServedStockCaption(FVST1->Model()->RootNodeCount()));
}

const TBuildRec* TGetBuildForm::CurrBuild() const {
    const TreeNode* node = FVST1->GetFirstSelected();
    return node ? &node->Rec<TBuildRec>() : nullptr;
}

// Scans the top-level rows in order and compares HOUSEGUID.
TreeNode* TGetBuildForm::FindBuild(const QString& houseGuid) const {
    TreeModel* model = FVST1->Model();
    for (int i = 0; i < model->RootNodeCount(); ++i) {
        TreeNode* node = model->RootNode(i);
        if (node->Rec<TBuildRec>().AHOUSEGUID == houseGuid)
            return node;
    }
    return nullptr;
}

void TGetBuildForm::FocusRow(TreeNode* node) {
    FVST1->SetFocusedCell(node, 0);
    FVST1->ScrollIntoView(node);
}

void TGetBuildForm::actOKExecute() {
    if (CurrBuild())
        accept();
}

bool TGetBuildForm::actOKUpdate() const {
    return CurrBuild() != nullptr;
}

void TGetBuildForm::actAddExecute() {
    TBuildRec build;
    if (!SelectBuild(build, FOrgINN))
        return;
    // A building that is already listed is only focused, and no SQL runs.
    if (TreeNode* listed = FindBuild(build.AHOUSEGUID)) {
        FocusRow(listed);
        return;
    }
    // The row is added only after the script has run, so an exception from the script leaves the
    // list unchanged.
    ExecSQLScript(AttachBuildSQL(FOrgINN, build.AHOUSEGUID));
    build.ALevel = 1;
    TreeNode* node = FVST1->Model()->AddChild(nullptr, std::move(build));
    // Focus is set before the sort and the scroll comes after it, so the view scrolls to the row's
    // sorted position.
    FVST1->SetFocusedCell(node, 0);
    FVST1->Model()->sort(0, Qt::AscendingOrder);
    FVST1->ScrollIntoView(node);
    UpdateCaption();
}

void TGetBuildForm::actDelExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!node)
        return;
    const TBuildRec& build = node->Rec<TBuildRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить здание %s\r\nиз списка обслуживаемых домов?"),
                       {BuildAddrText(build)}))
        return;
    ExecSQLScript(DetachBuildSQL(build.AHOUSEGUID));
    // The node is deleted only after the detach script, so a failed script keeps the row. build
    // refers into this node and must not be used after this line.
    FVST1->Model()->DeleteNode(node);
    UpdateCaption();
}

bool TGetBuildForm::actDelUpdate() const {
    return CurrBuild() != nullptr;
}

bool SelectServedBuild(TBuildRec& build, const QString& orgINN) {
    TGetBuildForm& form = CreateFormOnce<TGetBuildForm>();
    // The list is brought to this INN before the dialog runs; if the load raises, no dialog is
    // shown.
    form.ShowOrg(orgINN);
    return RunPicker(form, &TGetBuildForm::CurrBuild, build);
}
