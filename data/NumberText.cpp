/*
 * Converts numbers between the locale-free value text and the user's locale form. ParseNumberText
 * tries the value-text form with the C locale first and only then the default locale.
 * NumberValueText formats with fixed decimals and trims trailing zeros, and NumberDisplayText only
 * swaps the point and minus sign. LimitedValueText builds on both to clamp a value text into its
 * limits.
 */
#include "NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

bool IsValueText(const QString& text) {
    // Accepts "5", "5.", ".5" and "-0.25", but no plus sign, exponent or group separators.
    static const QRegularExpression form(QStringLiteral(R"(^-?(\d+(\.\d*)?|\.\d+)$)"));
    return form.match(text).hasMatch();
}

} // namespace

bool ParseNumberText(const QString& text, double& value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (IsValueText(t)) {
        // Trying this form first makes "1.500" read as 1.5 even in a locale where the point groups
        // thousands and would give 1500.
        value = QLocale::c().toDouble(t, &ok);
        return ok;
    }
    const double v = QLocale().toDouble(t, &ok);
    // Infinity and NaN are refused even if the locale reads them.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString NumberValueText(double value, int decimals) {
    // Negative decimals count as 0. Example: 2.5 with 2 decimals gives "2.50", trimmed to "2.5".
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // Example: -0.001 with 2 decimals prints "-0.00", which trims to "-0" and becomes "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString NumberDisplayText(const QString& valueText) {
    if (!IsValueText(valueText))
        return valueText;
    const QLocale locale;
    QString text = valueText;
    text.replace(u'.', locale.decimalPoint());
    if (text.startsWith(u'-'))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

QString NumberInputToValueText(const QString& typed, int decimals, bool& ok) {
    ok = true;
    if (typed.trimmed().isEmpty())
        return {};
    double value = 0;
    ok = ParseNumberText(typed, value);
    return ok ? NumberValueText(value, decimals) : QString();
}

QString LimitedValueText(const QString& valueText, int decimals, double minimum, double maximum) {
    if (valueText.isEmpty() || minimum == maximum)
        return valueText;
    double value = 0;
    // A text that does not parse leaves value at 0 and is compared as 0.
    ParseNumberText(valueText, value);
    if (value < minimum)
        return NumberValueText(minimum, decimals);
    if (value > maximum)
        return NumberValueText(maximum, decimals);
    return valueText;
}
