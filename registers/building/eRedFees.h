#pragma once

#include "RecordEditor.h"
#include "RedFeesRec.h"

class QComboBox;
class QLineEdit;
class TVSTDateBox;
class TVSTNumberBox;

// "Случай снижения платы": creates or edits one case of a building (RedFeesDesc::Editor). OK checks
// the boxes, writes the case and closes only when the statement succeeded.
class TeRedFeesForm : public TRecordEditor<TRedFeesRec> {
    Q_OBJECT
public:
    explicit TeRedFeesForm(QWidget* parent = nullptr);

    TVSTNumberBox* edRegNum() const;
    TVSTDateBox* edRegDate() const;
    TVSTNumberBox* edActNum() const;
    TVSTDateBox* edActDate() const;
    TVSTNumberBox* edCntDays() const;
    TVSTDateBox* edElimDate() const;
    QComboBox* edAAGrID() const;
    QLineEdit* edCauseNote() const;
};

// Runs the editor (created at first use and reused) on a copy of `rec`, written for `target`; on OK `rec`
// takes the written record and the result is true.
bool EditRedFees(TRedFeesRec& rec, TDBActionMode mode, const TEditTarget& target);
