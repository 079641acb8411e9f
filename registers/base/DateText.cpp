/*
 * Formats dates for display with the default locale's separator and parses dates typed as
 * day.month.year. The locale supplies only the separator, never the field order: a display date is
 * always day, month, year.
 */
#include "DateText.h"

#include "Errors.h"
#include "Format.h"

#include <QLocale>

namespace {

// The first character of the locale's short date format that is not part of a field.
QChar DateSeparator() {
    // The first non-letter character, e.g. "/" in "M/d/yy"; a format made only of letters falls
    // back to ".".
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (QChar c : format) {
        if (!c.isLetter())
            return c;
    }
    return u'.';
}

} // namespace

QString LocaleDateText(const QDate& date) {
    if (!date.isValid())
        return {};
    const QChar sep = DateSeparator();
    // Zero-padded fields: 5 July 2023 with "/" gives "05/07/2023".
    return QStringLiteral("%1%2%3%4%5")
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QString LocaleMonthText(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1%2%3")
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(DateSeparator())
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QString LocaleDateText(const QDateTime& date) {
    return date.isNull() ? QString() : LocaleDateText(date.date());
}

// Fixed format, independent of the locale, so that it matches what TypedDate reads.
QString DayText(const QDateTime& date) {
    return date.isNull() ? QString() : date.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QDateTime TypedDate(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    // Surrounding spaces are ignored; "dd" and "MM" need two digits, so "1.7.2023" is refused.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        throw EDomarixError(Format(QStringLiteral("\"%s\" не является датой"), {text}));
    return QDateTime(date, QTime(0, 0));
}
