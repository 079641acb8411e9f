#pragma once

#include "ImpRec.h"

#include <QString>
#include <QStringList>

// The checks a row passes before it is loaded, in their order; the result lists the message of
// every failed check (each counts as one failure; the last one becomes the row's note).
// `buildingFound` is the accounts mode's building lookup for the row's building code.
QStringList ImpRowChecks(TImpMode mode, const TImpRec& rec, const QString& currentINN,
                         bool buildingFound = true);

// The payment date of the payments file, YYYYMMDD, as the text DD.MM.YYYY. False (with the message
// in `error`) when the field does not make a valid date.
bool ImpPaymentDate(const QString& field, QString& dmy, QString& error);

// Whether a text is a whole number written with digits only (a value that may be pasted unquoted).
bool IsDigits(const QString& text);
// Whether a text is a building's billing code that the portal can hold: digits within the range of
// its column (up to 2147483647, ten digits).
bool IsBillingCode(const QString& text);
