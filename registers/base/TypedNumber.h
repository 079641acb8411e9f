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

// A number typed into a box of `decimals` decimals and the range from `minimum` to `maximum` (no
// range when they are equal), as its value text: rounded to the decimals and brought into the
// range, "" for an empty text. Raises EDomarixError as above when the text is not a number.
QString TypedNumberText(const QString& text, int decimals, double minimum, double maximum);
// The same as an amount (an empty text is 0) and as a whole number (EDomarixError as above when it
// is not one).
Currency TypedAmountIn(const QString& text, int decimals, double minimum, double maximum);
int TypedWholeNumberIn(const QString& text, double minimum, double maximum);

// A decimal read from the database (a value text with a point, or a number), rounded to four
// decimals; NULL and anything else that is not a number are 0.
Currency StoredAmount(const QVariant& value);
