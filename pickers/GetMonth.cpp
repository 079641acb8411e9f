/*
 * Asks for a month in a date box shown as "MM/yyyy". The box's minimum date, NoMonth, doubles as
 * "no month" and is shown blank. SetValue maps a null or too-early date onto NoMonth, Value maps
 * NoMonth back to a null QDateTime, and OK is enabled only while the box's text is not blank.
 * AskMonth reuses the form that CreateFormOnce returns.
 */
#include "GetMonth.h"

#include "DateField.h"
#include "FormOnce.h"
#include "HSDialogs.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The lowest value of the box stands for "no month" and shows as a blank box.
const QDate NoMonth(1900, 1, 1);

} // namespace

TGetMonthForm::TGetMonthForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("GetMonthForm"));
    setWindowTitle(QStringLiteral("Выбор месяца"));
    auto* layout = new QHBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Месяц"), Body());
    label->setObjectName(QStringLiteral("lbMonth"));
    FEdDate = new TDateField(Body());
    FEdDate->setObjectName(QStringLiteral("edDate"));
    FEdDate->setDisplayFormat(QStringLiteral("MM/yyyy"));
    FEdDate->setMinimumDate(NoMonth);
    // Qt shows the special value text while the box is at its minimum, so NoMonth appears as one
    // space, which trims to empty and disables OK.
    FEdDate->setSpecialValueText(QStringLiteral(" "));
    label->setBuddy(FEdDate);
    layout->addWidget(label);
    layout->addWidget(FEdDate, 1);
}

QDateTime TGetMonthForm::Value() const {
    const QDate date = FEdDate->date();
    return date == NoMonth ? QDateTime() : QDateTime(date, QTime(0, 0));
}

void TGetMonthForm::SetValue(const QDateTime& value) {
    // A null value, or one on or before NoMonth, puts the box at its minimum so it shows blank;
    // the strict ">" keeps NoMonth itself reading as no month.
    FEdDate->setDate(value.isValid() && value.date() > NoMonth ? value.date() : NoMonth);
}

void TGetMonthForm::actOKExecute() {
    // MsgErrorAbort ends the command, so accept() is reached only while a month is shown.
    if (FEdDate->text().trimmed().isEmpty())
        MsgErrorAbort(QStringLiteral("Не указан месяц"), FEdDate, 12, -10);
    accept();
}

bool TGetMonthForm::actOKUpdate() {
    return !FEdDate->text().trimmed().isEmpty();
}

void TGetMonthForm::FormActivated() {
    // Runs on each showing and activation, so the month is selected and ready to be retyped.
    FEdDate->setFocus();
    FEdDate->selectAll();
}

bool AskMonth(QDateTime& date) {
    TGetMonthForm& form = CreateFormOnce<TGetMonthForm>();
    // The form is shared between calls, so the value left by the previous call is overwritten
    // here.
    form.SetValue(date);
    if (!form.Execute())
        return false;
    date = form.Value();
    return true;
}
