#pragma once

#include "DBActionMode.h"
#include "OkCancel.h"
#include "OrgRec.h"
#include "PurResRec.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TVSTDateBox;
class TVSTMemoBox;
class TVSTNumberBox;

// "Ресурс": creates or edits one purchase of a resource. OK checks the boxes, writes the purchase
// and closes only when the statement succeeded.
class TePurResForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TePurResForm(QWidget* parent = nullptr);

    // Fills every box from `rec`; `orgINN` is the buying organization (written on insert).
    void SetData(const TPurResRec& rec, TDBActionMode mode, const QString& orgINN);
    const TPurResRec& Data() const { return FData; }

    // The supplier picker behind the ellipsis button (the organization picker by default).
    std::function<bool(TOrgRec&)> selectOrg;

    QLineEdit* edOrgSP() const { return FEdOrgSP; }
    QToolButton* btnOrgSP() const { return FBtnOrgSP; }
    QLineEdit* edDocNum() const { return FEdDocNum; }
    TVSTDateBox* edBDate() const { return FEdBDate; }
    TVSTDateBox* edEDate() const { return FEdEDate; }
    TVSTNumberBox* edPrice() const { return FEdPrice; }
    TVSTNumberBox* edVolume() const { return FEdVolume; }
    TVSTMemoBox* edActRecv() const { return FEdActRecv; }
    QLabel* lbPriceEd() const { return FLbPriceEd; }
    QLabel* lbVolumeEd() const { return FLbVolumeEd; }

protected:
    void actOKExecute() override;
    void FormActivated() override;

private:
    void SelectSupplier();

    TPurResRec FData;
    TDBActionMode FMode = amIns;
    QString FOrgINN;
    QLineEdit* FEdOrgSP;
    QToolButton* FBtnOrgSP;
    QLineEdit* FEdDocNum;
    TVSTDateBox* FEdBDate;
    TVSTDateBox* FEdEDate;
    TVSTNumberBox* FEdPrice;
    TVSTNumberBox* FEdVolume;
    TVSTMemoBox* FEdActRecv;
    QLabel* FLbPriceEd;
    QLabel* FLbVolumeEd;
};

// Runs the dialog (created at first use and reused) on a copy of `rec`; on OK after a successful
// write `rec` takes the written record and the result is true.
bool EditPurRes(TPurResRec& rec, TDBActionMode mode, const QString& orgINN);
