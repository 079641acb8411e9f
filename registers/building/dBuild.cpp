#include "dBuild.h"

#include "SQLUtils.h"
#include "VSTInspector.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QBoxLayout>
#include <QHeaderView>

TdBuildForm::TdBuildForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {{SaveCommand(), CancelCommand(), Separator(), CloseCommand()}, false, true}, parent) {
    setObjectName(QStringLiteral("dBuildForm"));
    setWindowTitle(QStringLiteral("Паспорт дома"));
    FSaveQuestion = QStringLiteral("Сохранить изменения в паспорте дома\r\n%s?");
    FAddressOnBuildCommand = false;

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->header()->setVisible(true);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 310, QStringLiteral("Параметр"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 130, QStringLiteral("Значение"), 7, VSTColumnOptions, Qt::AlignLeft);
    Body()->addWidget(FVST1);

    FInspector = new TVSTInspector(FVST1, &FEdtVals, &FOldVals);
    FInspector->OnChanged = [this] { FUnSaved = true; };

    Start();
}

TdBuildForm::~TdBuildForm() {
    // The grid's handlers read the values: the grid goes first.
    delete FVST1;
}

void TdBuildForm::RefreshData() {
    // The first opening reads the description, then the row with the value lists of the
    // description: they need the description, not each other.
    const int tableIdx = GetTableIndexWithoutLists(PassportTableID);
    TValuesRec values;
    LoadInspectorRowAndLists(tableIdx, QStringLiteral("BL.HOUSEGUID = ") + StrToSQL(FCurrBuild.AHOUSEGUID),
                             values);
    FEdtVals = values;
    CopyValues(FEdtVals, FOldVals);
    FUnSaved = false;
    TreeModel* model = FVST1->Model();
    if (model->RootNodeCount() == 0) {
        // One bracket: the views take the rows with the sections already collapsed.
        {
            TreeUpdate update(model);
            BuildInspectorTree(FVST1, PassportTableID);
            for (int i = 1; i < model->RootNodeCount(); ++i)
                model->SetExpanded(model->RootNode(i), false);
        }
    } else {
        model->InvalidateAll();
    }
}

void TdBuildForm::SaveChanges() {
    SaveInspectorValues(PassportTableID, FEdtVals, FOldVals);
    FVST1->Model()->InvalidateAll();
}

void TdBuildForm::RevertAll() {
    CopyValues(FOldVals, FEdtVals);
    FVST1->Model()->InvalidateAll();
}
