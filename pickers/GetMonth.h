#pragma once

#include "OkCancel.h"

#include <QDateTime>

class QDateEdit;

// The month prompt: a date box edited as "MM/YYYY". A null date shows an empty box, which OK
// refuses.
class TGetMonthForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TGetMonthForm(QWidget* parent = nullptr);

    QDateEdit* edDate() const { return FEdDate; }
    // The box's value; null while the box is empty.
    QDateTime Value() const;
    void SetValue(const QDateTime& value);

protected:
    void actOKExecute() override;
    bool actOKUpdate() override;
    void FormActivated() override;

private:
    QDateEdit* FEdDate;
};

// Asks for a month. The box starts at `date`; on OK `date` receives the box's value and the result
// is true; otherwise `date` is left as it was.
bool AskMonth(QDateTime& date);
