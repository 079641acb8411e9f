#include "dBuild.h"

#include "BuildSwitch.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "HSDialogs.h"
#include "SQLUtils.h"
#include "VSTEditors.h"
#include "VSTInspector.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

TdBuildForm::TdBuildForm(TRegisterSession session, QWidget* parent)
    : TMDIChildForm(parent), FSession(std::move(session)) {
    setObjectName(QStringLiteral("dBuildForm"));
    setWindowTitle(QStringLiteral("Паспорт дома"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FActions = CreateRegisterToolBars(this, layout);

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->header()->setVisible(true);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 310, QStringLiteral("Параметр"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 130, QStringLiteral("Значение"), 7, VSTColumnOptions, Qt::AlignLeft);
    layout->addWidget(FVST1);

    FInspector = new TVSTInspector(FVST1, &FEdtVals, &FOldVals);
    FInspector->OnChanged = [this] { FUnSaved = true; };

    BindCommand(
        actSave(), [this] { actSaveExecute(); }, [this] { return FUnSaved; });
    BindCommand(
        actCancel(), [this] { actCancelExecute(); }, [this] { return FUnSaved; });
    BindCommand(actClose(), [this] { close(); });
    BindCommand(actGetBuild(), [this] { actGetBuildExecute(); });
    actSave()->setEnabled(false);
    actCancel()->setEnabled(false);

    const TBuildRec current = FSession.currentBuild ? FSession.currentBuild() : TBuildRec();
    if (!current.isEmpty())
        SetCurrBuild(current);
}

TdBuildForm::~TdBuildForm() {
    // The grid's handlers read the values: the grid goes first.
    delete FVST1;
}

void TdBuildForm::SetCurrBuild(const TBuildRec& build) {
    if (!SwitchBuilding(
            FCurrBuild, build, FVST1, [this] { return FUnSaved; },
            QStringLiteral("Сохранить изменения в паспорте дома\r\n%s?"), [this] { Save(); }, FSession))
        return;
    LoadBuild();
}

void TdBuildForm::LoadBuild() {
    const TTableRec& table = GetTableDef(PassportTableID);
    TValuesRec values;
    LoadInspectorRow(table, QStringLiteral("BL.HOUSEGUID = ") + StrToSQL(FCurrBuild.AHOUSEGUID), values);
    FEdtVals = values;
    CopyValues(FEdtVals, FOldVals);
    FUnSaved = false;
    TreeModel* model = FVST1->Model();
    if (model->RootNodeCount() == 0) {
        // One bracket: the views take the rows with the sections already collapsed.
        model->BeginUpdate();
        BuildInspectorTree(FVST1, PassportTableID);
        for (int i = 1; i < model->RootNodeCount(); ++i)
            model->SetExpanded(model->RootNode(i), false);
        model->EndUpdate();
    } else {
        model->InvalidateAll();
    }
}

void TdBuildForm::Save() {
    EndCellEdit(FVST1);
    SaveInspectorValues(PassportTableID, FEdtVals, FOldVals);
    FVST1->Model()->InvalidateAll();
    FUnSaved = false;
}

void TdBuildForm::actSaveExecute() {
    Save();
}

void TdBuildForm::actCancelExecute() {
    if (!MsgConfirm(QStringLiteral("Отменить все изменения?"), nullptr, 12, -10))
        return;
    EndCellEdit(FVST1);
    CopyValues(FOldVals, FEdtVals);
    FVST1->Model()->InvalidateAll();
    FUnSaved = false;
}

void TdBuildForm::actGetBuildExecute() {
    if (!FSession.selectBuilding)
        return;
    TBuildRec build;
    if (FSession.selectBuilding(build))
        SetCurrBuild(build);
}
