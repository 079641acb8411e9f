#pragma once

#include "BadWorkRec.h"
#include "RecordEditor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TVSTDateBox;
class TVSTMemoBox;

// "Факт выявления ненадлежащего качества услуг и работ ": creates or edits one finding
// (FindingsDesc::Editor). OK checks the boxes, writes the finding and closes only when the
// statement succeeded.
class TeBadWorkForm : public TRecordEditor<TBadWorkRec> {
    Q_OBJECT
public:
    explicit TeBadWorkForm(QWidget* parent = nullptr);

    QComboBox* edDocName() const;
    QLineEdit* edDocNum() const;
    TVSTDateBox* edDocDate() const;
    TVSTMemoBox* edDocNote() const;
    QCheckBox* edAdmCase() const;
    QCheckBox* edElim() const;
};

// Runs the editor (created at first use and reused) on a copy of `rec`, written for `target`; on
// OK `rec` takes the written record and the result is true.
bool EditBadWork(TBadWorkRec& rec, TDBActionMode mode, const TEditTarget& target);
