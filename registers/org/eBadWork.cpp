#include "eBadWork.h"

#include "EditorValues.h"
#include "FormOnce.h"
#include "HSDialogs.h"
#include "RunEditor.h"
#include "SQLUtils.h"
#include "VSTDateBox.h"
#include "VSTMemoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TeBadWorkForm::TeBadWorkForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("eBadWorkForm"));
    setWindowTitle(QStringLiteral("Факт выявления ненадлежащего качества услуг и работ "));
    auto* grid = new QGridLayout(Body());
    FEdDocName = new QComboBox(Body());
    FEdDocName->setObjectName(QStringLiteral("edDocName"));
    FEdDocName->setEditable(true);
    FEdDocName->addItems(
        {QStringLiteral("Акт"), QStringLiteral("Постановление"), QStringLiteral("Предписание")});
    FEdDocName->lineEdit()->setMaxLength(60);
    FEdDocNum = new QLineEdit(Body());
    FEdDocNum->setObjectName(QStringLiteral("edDocNum"));
    FEdDocNum->setMaxLength(30);
    FEdDocDate = new TVSTDateBox(QStringLiteral("DD.MM.YYYY"), Body());
    FEdDocDate->setObjectName(QStringLiteral("edDocDate"));
    FEdDocNote = new TVSTMemoBox(Body());
    FEdDocNote->setObjectName(QStringLiteral("edDocNote"));
    FEdDocNote->SetMaxLength(120);
    FEdDocNote->setFixedHeight(70);
    FEdAdmCase = new QCheckBox(QStringLiteral("Административное дело"), Body());
    FEdAdmCase->setObjectName(QStringLiteral("edAdmCase"));
    FEdElim = new QCheckBox(QStringLiteral("Замечание устранены"), Body());
    FEdElim->setObjectName(QStringLiteral("edElim"));
    grid->addWidget(new QLabel(QStringLiteral("Документ"), Body()), 0, 0);
    grid->addWidget(FEdDocName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("№"), Body()), 0, 2);
    grid->addWidget(FEdDocNum, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("от"), Body()), 0, 4);
    grid->addWidget(FEdDocDate, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Описание факта"), Body()), 1, 0, 1, 6);
    grid->addWidget(FEdDocNote, 2, 0, 1, 6);
    grid->addWidget(FEdAdmCase, 3, 0, 1, 3);
    grid->addWidget(FEdElim, 3, 3, 1, 3);
}

void TeBadWorkForm::SetData(const TBadWorkRec& rec, TDBActionMode mode, const QString& orgINN) {
    FData = rec;
    FMode = mode;
    FOrgINN = orgINN;
    FEdDocName->setCurrentText(rec.ADocName);
    FEdDocNum->setText(rec.ADocNum);
    FEdDocDate->SetDateTime(rec.ADocDate);
    FEdDocNote->setPlainText(rec.ADocNote);
    FEdAdmCase->setChecked(rec.AAdmCase);
    FEdElim->setChecked(rec.AElim);
}

void TeBadWorkForm::FormActivated() {
    FEdDocName->setFocus();
}

void TeBadWorkForm::actOKExecute() {
    TBadWorkRec r = FData;
    r.ADocName = FEdDocName->currentText();
    r.ADocNum = FEdDocNum->text();
    r.ADocDate = BoxDate(FEdDocDate);
    r.ADocNote = FEdDocNote->toPlainText();
    r.AAdmCase = FEdAdmCase->isChecked();
    r.AElim = FEdElim->isChecked();
    if (r.ADocName.isEmpty())
        MsgErrorAbort(QStringLiteral("Не введено наименование документа"), FEdDocName);
    if (r.ADocNum.isEmpty())
        MsgErrorAbort(QStringLiteral("Не введен номер документа"), FEdDocNum);
    // The date files the finding under its reporting year: without one it would be listed nowhere.
    if (r.ADocDate.isNull())
        MsgErrorAbort(QStringLiteral("Не введена дата документа"), FEdDocDate);
    if (r.ADocNote.isEmpty())
        MsgErrorAbort(QStringLiteral("Не введено описание факта"), FEdDocNote);

    const QVariantList values{r.ADocName, r.ADocNum, r.ADocDate.date(), r.ADocNote, r.AAdmCase, r.AElim};
    const QStringList fields{QStringLiteral("doc_name"), QStringLiteral("doc_num"),
                             QStringLiteral("doc_date"), QStringLiteral("doc_note"),
                             QStringLiteral("adm_case"), QStringLiteral("eliminated")};
    if (FMode == amIns) {
        r.AOrgINN = FOrgINN;
        r.ABWorkID =
            int(ExecSQLInsert(MakeInsertSQL(QStringLiteral("Bad_works"), QVariantList{FOrgINN} + values,
                                            QStringList{QStringLiteral("org_INN")} + fields)));
    } else {
        ExecSQLExpectRow(MakeUpdateSQL(QStringLiteral("Bad_works"),
                                       QStringLiteral("bwork_id = %1").arg(r.ABWorkID), values, fields));
    }
    FData = r;
    accept();
}

bool EditBadWork(TBadWorkRec& rec, TDBActionMode mode, const QString& orgINN) {
    return RunEditor(CreateFormOnce<TeBadWorkForm>(), mode, rec, orgINN);
}
