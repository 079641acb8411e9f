/*
 * Builds the purchase editor from PurResDesc::Editor(), exposes its boxes, unit labels and
 * supplier button by object name, and lets the user pick the supplier. The button calls
 * SelectSupplier, which asks selectOrg for an organization and copies its INN and short name into
 * FData.
 */
#include "ePurRes.h"

#include "FormOnce.h"
#include "GetOrg.h"
#include "PurResDesc.h"
#include "VSTDateBox.h"
#include "VSTMemoBox.h"
#include "VSTNumberBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TePurResForm::TePurResForm(QWidget* parent)
    : TRecordEditor(PurResDesc::Editor(), parent), selectOrg(SelectOrg) {
    connect(btnOrgSP(), &QToolButton::clicked, this, [this] { SelectSupplier(); });
}

QLineEdit* TePurResForm::edOrgSP() const {
    return static_cast<QLineEdit*>(Box(QStringLiteral("edOrgSP")));
}
QToolButton* TePurResForm::btnOrgSP() const {
    return Button(QStringLiteral("btnOrgSP"));
}
QLineEdit* TePurResForm::edDocNum() const {
    return static_cast<QLineEdit*>(Box(QStringLiteral("edDocNum")));
}
TVSTDateBox* TePurResForm::edBDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edBDate")));
}
TVSTDateBox* TePurResForm::edEDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edEDate")));
}
TVSTNumberBox* TePurResForm::edPrice() const {
    return static_cast<TVSTNumberBox*>(Box(QStringLiteral("edPrice")));
}
TVSTNumberBox* TePurResForm::edVolume() const {
    return static_cast<TVSTNumberBox*>(Box(QStringLiteral("edVolume")));
}
TVSTMemoBox* TePurResForm::edActRecv() const {
    return static_cast<TVSTMemoBox*>(Box(QStringLiteral("edActRecv")));
}
QLabel* TePurResForm::lbPriceEd() const {
    return Unit(QStringLiteral("lbPriceEd"));
}
QLabel* TePurResForm::lbVolumeEd() const {
    return Unit(QStringLiteral("lbVolumeEd"));
}

void TePurResForm::SelectSupplier() {
    TOrgRec org;
    // The current supplier's INN goes in with the request; the other fields start empty.
    org.AOrgINN = FData.AOrgSPINN;
    // An empty selectOrg or a false result leaves FData as it was.
    if (!selectOrg || !selectOrg(org))
        return;
    FData.AOrgSPINN = org.AOrgINN;
    FData.AOrgSPName = org.AOrgName;
    // Redisplays the supplier box, looked up by its field index.
    ShowField(FieldIndex(QStringLiteral("edOrgSP")));
}

bool EditPurRes(TPurResRec& rec, TDBActionMode mode, const TEditTarget& target) {
    return CreateFormOnce<TePurResForm>().Edit(rec, mode, target);
}
