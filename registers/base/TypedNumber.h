#pragma once

#include "Currency.h"

#include <QString>
#include <QVariant>

// A number the user typed into a cell, in the locale's form or as a value text, rounded to four
// decimals; an empty text is 0. Text that is not a number raises EDomarixError with the message
// "\"<text>\" не является числом", so that a typo never replaces a value.
Currency TypedAmount(const QString& text);

// A whole number the user typed; an empty text is 0. Text that is not a whole number raises
// EDomarixError as above.
int TypedWholeNumber(const QString& text);

// A decimal read from the database (a value text with a point, or a number), rounded to four
// decimals; NULL and anything else that is not a number are 0.
Currency StoredAmount(const QVariant& value);
