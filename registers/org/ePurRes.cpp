#include "ePurRes.h"

#include "EditorValues.h"
#include "FormOnce.h"
#include "GetOrg.h"
#include "HSDialogs.h"
#include "RunEditor.h"
#include "SQLUtils.h"
#include "VSTDateBox.h"
#include "VSTMemoBox.h"
#include "VSTNumberBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString DateFormat = QStringLiteral("DD.MM.YYYY");

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TePurResForm::TePurResForm(QWidget* parent) : TOkCancelForm(parent), selectOrg(SelectOrg) {
    setObjectName(QStringLiteral("ePurResForm"));
    auto* grid = new QGridLayout(Body());

    FEdOrgSP = new QLineEdit(Body());
    FEdOrgSP->setObjectName(QStringLiteral("edOrgSP"));
    FEdOrgSP->setReadOnly(true);
    FEdOrgSP->setMinimumWidth(320);
    FBtnOrgSP = new QToolButton(Body());
    FBtnOrgSP->setObjectName(QStringLiteral("btnOrgSP"));
    FBtnOrgSP->setText(QStringLiteral("…"));
    connect(FBtnOrgSP, &QToolButton::clicked, this, [this] { SelectSupplier(); });
    grid->addWidget(Caption(QStringLiteral("Поставщик"), FEdOrgSP, Body()), 0, 0);
    grid->addWidget(FEdOrgSP, 0, 1, 1, 2);
    grid->addWidget(FBtnOrgSP, 0, 3);

    FEdDocNum = new QLineEdit(Body());
    FEdDocNum->setObjectName(QStringLiteral("edDocNum"));
    FEdDocNum->setMaxLength(30);
    grid->addWidget(Caption(QStringLiteral("№ договора"), FEdDocNum, Body()), 1, 0);
    grid->addWidget(FEdDocNum, 1, 1);

    FEdBDate = new TVSTDateBox(DateFormat, Body());
    FEdBDate->setObjectName(QStringLiteral("edBDate"));
    grid->addWidget(Caption(QStringLiteral("Начало действия"), FEdBDate, Body()), 2, 0);
    grid->addWidget(FEdBDate, 2, 1);
    FEdEDate = new TVSTDateBox(DateFormat, Body());
    FEdEDate->setObjectName(QStringLiteral("edEDate"));
    grid->addWidget(Caption(QStringLiteral("Окончание действия"), FEdEDate, Body()), 3, 0);
    grid->addWidget(FEdEDate, 3, 1);

    FEdPrice = new TVSTNumberBox(Body());
    FEdPrice->setObjectName(QStringLiteral("edPrice"));
    FEdPrice->SetDecimals(3);
    FEdPrice->SetLimits(0, 999999);
    FLbPriceEd = new QLabel(Body());
    FLbPriceEd->setObjectName(QStringLiteral("lbPriceEd"));
    grid->addWidget(Caption(QStringLiteral("Тариф"), FEdPrice, Body()), 4, 0);
    grid->addWidget(FEdPrice, 4, 1);
    grid->addWidget(FLbPriceEd, 4, 2);

    FEdVolume = new TVSTNumberBox(Body());
    FEdVolume->setObjectName(QStringLiteral("edVolume"));
    FEdVolume->SetDecimals(3);
    FEdVolume->SetLimits(0, 100000000);
    FLbVolumeEd = new QLabel(Body());
    FLbVolumeEd->setObjectName(QStringLiteral("lbVolumeEd"));
    grid->addWidget(Caption(QStringLiteral("Закупаемый объем"), FEdVolume, Body()), 5, 0);
    grid->addWidget(FEdVolume, 5, 1);
    grid->addWidget(FLbVolumeEd, 5, 2);

    FEdActRecv = new TVSTMemoBox(Body());
    FEdActRecv->setObjectName(QStringLiteral("edActRecv"));
    FEdActRecv->SetMaxLength(160);
    FEdActRecv->setFixedHeight(60);
    grid->addWidget(Caption(QStringLiteral("Реквизиты прав. акта"), FEdActRecv, Body()), 6, 0);
    grid->addWidget(FEdActRecv, 6, 1, 1, 3);
}

void TePurResForm::SetData(const TPurResRec& rec, TDBActionMode mode, const QString& orgINN) {
    FData = rec;
    FMode = mode;
    FOrgINN = orgINN;
    setWindowTitle(rec.ACRes.ACResName);
    FLbPriceEd->setText(QStringLiteral("руб./") + rec.ACRes.ACResEd);
    FLbVolumeEd->setText(rec.ACRes.ACResEd);
    FEdOrgSP->setText(rec.AOrgSPName);
    FEdDocNum->setText(rec.ADocNum);
    FEdBDate->SetDateTime(rec.ABDate);
    FEdEDate->SetDateTime(rec.AEDate);
    FEdPrice->SetValueText(rec.APResPrice.raw == 0 ? QString() : rec.APResPrice.toString());
    FEdVolume->SetValueText(rec.APResVolume.raw == 0 ? QString() : rec.APResVolume.toString());
    FEdActRecv->setPlainText(rec.AActRecv);
}

void TePurResForm::FormActivated() {
    if (FMode == amIns) {
        FEdOrgSP->setFocus();
        FEdOrgSP->selectAll();
    } else {
        FEdPrice->setFocus();
        FEdPrice->selectAll();
    }
}

void TePurResForm::SelectSupplier() {
    TOrgRec org;
    org.AOrgINN = FData.AOrgSPINN;
    if (!selectOrg || !selectOrg(org))
        return;
    FData.AOrgSPINN = org.AOrgINN;
    FData.AOrgSPName = org.AOrgName;
    FEdOrgSP->setText(org.AOrgName);
}

void TePurResForm::actOKExecute() {
    TPurResRec r = FData;
    if (r.AOrgSPINN.isEmpty())
        MsgErrorAbort(QStringLiteral("Не указан поставщик услуги"), FEdOrgSP);
    r.ADocNum = FEdDocNum->text();
    if (r.ADocNum.isEmpty())
        MsgErrorAbort(QStringLiteral("Не введен номер документа"), FEdDocNum);
    r.ABDate = BoxDate(FEdBDate);
    if (r.ABDate.isNull())
        MsgErrorAbort(QStringLiteral("Не введена дата начала действия"), FEdBDate);
    r.AEDate = BoxDate(FEdEDate);
    if (r.AEDate.isNull())
        MsgErrorAbort(QStringLiteral("Не введена дата окончания действия"), FEdEDate);
    r.APResPrice = BoxAmount(FEdPrice);
    if (r.APResPrice.raw <= 0)
        MsgErrorAbort(QStringLiteral("Не введен тариф"), FEdPrice);
    r.APResVolume = BoxAmount(FEdVolume);
    r.AActRecv = FEdActRecv->toPlainText();

    const QVariantList values{r.AOrgSPINN,
                              r.ADocNum,
                              r.ABDate.date(),
                              r.AEDate.date(),
                              QVariant::fromValue(r.APResPrice),
                              QVariant::fromValue(r.APResVolume),
                              r.AActRecv};
    const QStringList fields{QStringLiteral("org_SP_inn"), QStringLiteral("doc_num"),
                             QStringLiteral("bdate"),      QStringLiteral("edate"),
                             QStringLiteral("pres_price"), QStringLiteral("pres_volume"),
                             QStringLiteral("act_recv")};
    if (FMode == amIns) {
        r.APResID = int(ExecSQLInsert(
            MakeInsertSQL(QStringLiteral("Pur_resources"), QVariantList{r.ACRes.ACResID, FOrgINN} + values,
                          QStringList{QStringLiteral("cres_id"), QStringLiteral("org_UO_inn")} + fields)));
    } else {
        ExecSQLExpectRow(MakeUpdateSQL(QStringLiteral("Pur_resources"),
                                       QStringLiteral("pres_id = %1").arg(r.APResID), values, fields));
    }
    FData = r;
    accept();
}

bool EditPurRes(TPurResRec& rec, TDBActionMode mode, const QString& orgINN) {
    return RunEditor(CreateFormOnce<TePurResForm>(), mode, rec, orgINN);
}
