#pragma once

#include "BadWorkRec.h"
#include "DBActionMode.h"
#include "OkCancel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TVSTDateBox;
class TVSTMemoBox;

// "Факт выявления ненадлежащего качества услуг и работ ": creates or edits one finding. OK checks
// the boxes, writes the finding and closes only when the statement succeeded.
class TeBadWorkForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TeBadWorkForm(QWidget* parent = nullptr);

    void SetData(const TBadWorkRec& rec, TDBActionMode mode, const QString& orgINN);
    const TBadWorkRec& Data() const { return FData; }

    QComboBox* edDocName() const { return FEdDocName; }
    QLineEdit* edDocNum() const { return FEdDocNum; }
    TVSTDateBox* edDocDate() const { return FEdDocDate; }
    TVSTMemoBox* edDocNote() const { return FEdDocNote; }
    QCheckBox* edAdmCase() const { return FEdAdmCase; }
    QCheckBox* edElim() const { return FEdElim; }

protected:
    void actOKExecute() override;
    void FormActivated() override;

private:
    TBadWorkRec FData;
    TDBActionMode FMode = amIns;
    QString FOrgINN;
    QComboBox* FEdDocName;
    QLineEdit* FEdDocNum;
    TVSTDateBox* FEdDocDate;
    TVSTMemoBox* FEdDocNote;
    QCheckBox* FEdAdmCase;
    QCheckBox* FEdElim;
};

// Runs the editor (created at first use and reused) on a copy of `rec`; on OK `rec` takes the
// written record and the result is true.
bool EditBadWork(TBadWorkRec& rec, TDBActionMode mode, const QString& orgINN);
