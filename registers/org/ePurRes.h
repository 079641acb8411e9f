#pragma once

#include "OrgRec.h"
#include "PurResRec.h"
#include "RecordEditor.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TVSTDateBox;
class TVSTMemoBox;
class TVSTNumberBox;

// "Ресурс": creates or edits one purchase of a resource (PurResDesc::Editor); the supplier is
// picked with the button beside it. OK checks the boxes, writes the purchase and closes only when
// the statement succeeded.
class TePurResForm : public TRecordEditor<TPurResRec> {
    Q_OBJECT
public:
    explicit TePurResForm(QWidget* parent = nullptr);

    // The supplier picker behind the ellipsis button (the organization picker by default).
    std::function<bool(TOrgRec&)> selectOrg;

    QLineEdit* edOrgSP() const;
    QToolButton* btnOrgSP() const;
    QLineEdit* edDocNum() const;
    TVSTDateBox* edBDate() const;
    TVSTDateBox* edEDate() const;
    TVSTNumberBox* edPrice() const;
    TVSTNumberBox* edVolume() const;
    TVSTMemoBox* edActRecv() const;
    QLabel* lbPriceEd() const;
    QLabel* lbVolumeEd() const;

private:
    void SelectSupplier();
};

// Runs the dialog (created at first use and reused) on a copy of `rec`, written for `target`; on OK after a
// successful write `rec` takes the written record and the result is true.
bool EditPurRes(TPurResRec& rec, TDBActionMode mode, const TEditTarget& target);
