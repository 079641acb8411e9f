/*
 * Converts between double and the four-decimal fixed-point form, and formats the amount as text
 * without trailing zeros.
 */
#include "Currency.h"

#include <cmath>

Currency Currency::fromDouble(double value) {
    return Currency{qint64(std::nearbyint(value * Scale))}; // default rounding mode: halves to even
}

QString Currency::toString() const {
    const bool negative = raw < 0;
    // Negating the most negative qint64 would overflow, so one is added before the negation and
    // one after: raw -5 gives 4 + 1 = 5.
    const quint64 magnitude = negative ? quint64(-(raw + 1)) + 1 : quint64(raw);
    QString text = QString::number(magnitude / Scale);
    QString fraction = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QChar(u'0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return negative ? u'-' + text : text;
}
