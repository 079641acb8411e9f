#pragma once

#include "DBActionMode.h"
#include "OkCancel.h"
#include "RedFeesRec.h"

class QComboBox;
class QLineEdit;
class TVSTDateBox;
class TVSTNumberBox;

// "Случай снижения платы": creates or edits one case of a building. OK checks the boxes, writes the
// case and closes only when the statement succeeded.
//
// A new case keeps the application number it was offered only while nobody else took it: the
// number is then computed by the database in the INSERT itself (the highest of the organization
// plus one), and the user is told when it came out different. A number the user typed is written
// only when no other case of the organization has it.
class TeRedFeesForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TeRedFeesForm(QWidget* parent = nullptr);

    void SetData(const TRedFeesRec& rec, TDBActionMode mode, const QString& orgINN, const QString& houseGuid);
    const TRedFeesRec& Data() const { return FData; }

    TVSTNumberBox* edRegNum() const { return FEdRegNum; }
    TVSTDateBox* edRegDate() const { return FEdRegDate; }
    TVSTNumberBox* edActNum() const { return FEdActNum; }
    TVSTDateBox* edActDate() const { return FEdActDate; }
    TVSTNumberBox* edCntDays() const { return FEdCntDays; }
    TVSTDateBox* edElimDate() const { return FEdElimDate; }
    QComboBox* edAAGrID() const { return FEdAAGrID; }
    QLineEdit* edCauseNote() const { return FEdCauseNote; }

protected:
    void actOKExecute() override;
    void FormActivated() override;

private:
    void Insert(TRedFeesRec& r);
    void Update(const TRedFeesRec& r);

    TRedFeesRec FData;
    TDBActionMode FMode = amIns;
    QString FOrgINN;
    QString FHouseGuid;
    TVSTNumberBox* FEdRegNum;
    TVSTDateBox* FEdRegDate;
    TVSTNumberBox* FEdActNum;
    TVSTDateBox* FEdActDate;
    TVSTNumberBox* FEdCntDays;
    TVSTDateBox* FEdElimDate;
    QComboBox* FEdAAGrID;
    QLineEdit* FEdCauseNote;
};

// Runs the editor (created at first use and reused) on a copy of `rec` for the case of the
// organization and building; on OK `rec` takes the written record and the result is true.
bool EditRedFees(TRedFeesRec& rec, TDBActionMode mode, const QString& orgINN, const QString& houseGuid);
