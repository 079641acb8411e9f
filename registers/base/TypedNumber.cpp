/*
 * Parses numbers that users typed or the database returned into Currency, int or value texts. Text
 * that is not a number raises EDomarixError with a Russian message, while TypedAmount and
 * TypedWholeNumber read an empty text as 0. TypedNumberText normalizes through
 * NumberInputToValueText and LimitedValueText, and the ...In readers build on its result.
 */
#include "TypedNumber.h"

#include "Errors.h"
#include "Format.h"
#include "NumberText.h"

#include <cmath>
#include <limits>

namespace {

// A blank text gives 0 without parsing. The error message quotes the text as typed, not trimmed.
double TypedNumber(const QString& text) {
    double value = 0;
    if (!text.trimmed().isEmpty() && !ParseNumberText(text.trimmed(), value))
        throw EDomarixError(Format(QStringLiteral("\"%s\" не является числом"), {text}));
    return value;
}

} // namespace

Currency TypedAmount(const QString& text) {
    return Currency::fromDouble(TypedNumber(text));
}

int TypedWholeNumber(const QString& text) {
    const double value = TypedNumber(text);
    // A fraction, or a magnitude above int's maximum, is refused: "2.5" raises and "3" returns 3.
    if (value != std::floor(value) || std::fabs(value) > std::numeric_limits<int>::max())
        throw EDomarixError(Format(QStringLiteral("\"%s\" не является целым числом"), {text}));
    return static_cast<int>(value);
}

Currency StoredAmount(const QVariant& value) {
    double number = 0;
    // NULL or text that ParseNumberText rejects gives a default-constructed Currency rather than
    // an error.
    if (value.isNull() || !ParseNumberText(value.toString(), number))
        return {};
    return Currency::fromDouble(number);
}

QString TypedNumberText(const QString& text, int decimals, double minimum, double maximum) {
    bool ok = true;
    const QString typed = NumberInputToValueText(text, decimals, ok);
    if (!ok)
        throw EDomarixError(Format(QStringLiteral("\"%s\" не является числом"), {text}));
    return LimitedValueText(typed, decimals, minimum, maximum);
}

Currency TypedAmountIn(const QString& text, int decimals, double minimum, double maximum) {
    return StoredAmount(TypedNumberText(text, decimals, minimum, maximum));
}

int TypedWholeNumberIn(const QString& text, double minimum, double maximum) {
    const QString value = TypedNumberText(text, 0, minimum, maximum);
    double number = 0;
    // An empty value text skips the check and leaves number at 0, so an empty box reads as 0.
    if (!value.isEmpty() && (!ParseNumberText(value, number) || number != std::floor(number) ||
                             std::fabs(number) > std::numeric_limits<int>::max()))
        throw EDomarixError(Format(QStringLiteral("\"%s\" не является целым числом"), {text}));
    return static_cast<int>(number);
}
