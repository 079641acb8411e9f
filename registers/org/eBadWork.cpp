/*
 * Constructs the findings editor from FindingsDesc::Editor() and exposes its controls by object
 * name, plus the EditBadWork entry point that runs the shared editor instance.
 */
#include "eBadWork.h"

#include "FindingsDesc.h"
#include "FormOnce.h"
#include "VSTDateBox.h"
#include "VSTMemoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TeBadWorkForm::TeBadWorkForm(QWidget* parent) : TRecordEditor(FindingsDesc::Editor(), parent) {}

QComboBox* TeBadWorkForm::edDocName() const {
    // Box looks the control up by name and static_cast does not check the type, so the box named
    // edDocName must really be a QComboBox; the same holds for each accessor below.
    return static_cast<QComboBox*>(Box(QStringLiteral("edDocName")));
}
QLineEdit* TeBadWorkForm::edDocNum() const {
    return static_cast<QLineEdit*>(Box(QStringLiteral("edDocNum")));
}
TVSTDateBox* TeBadWorkForm::edDocDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edDocDate")));
}
TVSTMemoBox* TeBadWorkForm::edDocNote() const {
    return static_cast<TVSTMemoBox*>(Box(QStringLiteral("edDocNote")));
}
QCheckBox* TeBadWorkForm::edAdmCase() const {
    return static_cast<QCheckBox*>(Box(QStringLiteral("edAdmCase")));
}
QCheckBox* TeBadWorkForm::edElim() const {
    return static_cast<QCheckBox*>(Box(QStringLiteral("edElim")));
}

bool EditBadWork(TBadWorkRec& rec, TDBActionMode mode, const TEditTarget& target) {
    return CreateFormOnce<TeBadWorkForm>().Edit(rec, mode, target);
}
