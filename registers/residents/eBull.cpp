/*
 * Announcement editor whose controls come from the BulletinsDesc::Editor() description and are
 * found by object name; EditBull runs one form instance that is reused between calls.
 */
#include "eBull.h"

#include "BulletinsDesc.h"
#include "FormOnce.h"
#include "VSTDateBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

TeBullForm::TeBullForm(QWidget* parent) : TRecordEditor(BulletinsDesc::Editor(), parent) {}

QLineEdit* TeBullForm::edNote() const {
    return static_cast<QLineEdit*>(Box(QStringLiteral("edNote")));
}
QPlainTextEdit* TeBullForm::edText() const {
    return static_cast<QPlainTextEdit*>(Box(QStringLiteral("edText")));
}
TVSTDateBox* TeBullForm::edEDate() const {
    return static_cast<TVSTDateBox*>(Box(QStringLiteral("edEDate")));
}

bool TeBullForm::actOKUpdate() {
    // Whitespace alone does not count, so a title of spaces keeps OK disabled; the end date is not
    // checked here.
    return !edNote()->text().trimmed().isEmpty() && !edText()->toPlainText().trimmed().isEmpty();
}

bool EditBull(TBullRec& rec, TDBActionMode mode, const TEditTarget& target) {
    return CreateFormOnce<TeBullForm>().Edit(rec, mode, target);
}
