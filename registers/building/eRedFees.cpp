/*
 * Gives the case editor typed access to its boxes. Each accessor looks a box up by its name and
 * casts it to the widget type it is assumed to be. static_cast does no check, so the box under
 * each name must really be of the returned type.
 */
#include "eRedFees.h"

#include "FormOnce.h"
#include "RedFeesDesc.h"
#include "VSTDateBox.h"
#include "VSTNumberBox.h"

#include <QComboBox>
#include <QLineEdit>

// The form's layout, checks and statements all come from RedFeesDesc::Editor(); the constructor
// adds nothing of its own.
TeRedFeesForm::TeRedFeesForm(QWidget* parent) : TRecordEditor(RedFeesDesc::Editor(), parent) {}

// The name passed to Box must match the field name in the editor description exactly, or the
// lookup finds a different box or none.
TVSTNumberBox* TeRedFeesForm::edRegNum() const {
    return static_cast<TVSTNumberBox*>(Box(QStringLiteral("edRegNum")));
}
TVSTDateBox* TeRedFeesForm::edRegDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edRegDate")));
}
TVSTNumberBox* TeRedFeesForm::edActNum() const {
    return static_cast<TVSTNumberBox*>(Box(QStringLiteral("edActNum")));
}
TVSTDateBox* TeRedFeesForm::edActDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edActDate")));
}
TVSTNumberBox* TeRedFeesForm::edCntDays() const {
    return static_cast<TVSTNumberBox*>(Box(QStringLiteral("edCntDays")));
}
TVSTDateBox* TeRedFeesForm::edElimDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edElimDate")));
}
QComboBox* TeRedFeesForm::edAAGrID() const {
    return static_cast<QComboBox*>(Box(QStringLiteral("edAAGrID")));
}
QLineEdit* TeRedFeesForm::edCauseNote() const {
    return static_cast<QLineEdit*>(Box(QStringLiteral("edCauseNote")));
}

bool EditRedFees(TRedFeesRec& rec, TDBActionMode mode, const TEditTarget& target) {
    return CreateFormOnce<TeRedFeesForm>().Edit(rec, mode, target);
}
