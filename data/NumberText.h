#pragma once

#include <QString>

// Numbers travel between the database, the records and the cell editors as value texts in one
// locale-independent form: a point as decimal separator, no group separators, an optional leading
// minus ("563.73", "-2", "" for no value). The user sees and types them in the locale's form
// ("563,73" in a Russian locale). These helpers convert between the two forms without rounding.

// Reads a number typed by the user or stored as a value text: the value-text form or the form of
// the default locale (QLocale()). False for an empty text or one that is not a number.
bool ParseNumberText(const QString& text, double& value);

// The value text of a number with at most `decimals` decimals, trailing zero decimals dropped;
// "-0" becomes "0".
QString NumberValueText(double value, int decimals);

// A value text in the default locale's form, digits kept as they are ("563.73" → "563,73"); texts
// that are not value texts are returned unchanged.
QString NumberDisplayText(const QString& valueText);

// Turns text typed by the user into a value text with at most `decimals` decimals. An empty text
// gives an empty value text with `ok` true; a text that is not a number gives `ok` false.
QString NumberInputToValueText(const QString& typed, int decimals, bool& ok);

// A value text brought within [minimum, maximum] (the limit it passes, in `decimals` decimals); an
// empty text, and any text when minimum == maximum (no limits), is returned as it is.
QString LimitedValueText(const QString& valueText, int decimals, double minimum, double maximum);
