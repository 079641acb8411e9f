#pragma once

#include <QDateTime>
#include <QString>

// A date as day, month and four-digit year joined by the date separator of the default locale
// ("01.07.2023" in a Russian locale); empty for no date.
QString LocaleDateText(const QDate& date);
QString LocaleDateText(const QDateTime& date);
// The month and four-digit year of a date joined by the same separator ("03.2023").
QString LocaleMonthText(const QDate& date);

// A date as the editors show and take it, "DD.MM.YYYY"; empty for no date.
QString DayText(const QDateTime& date);
// The date the user typed as "DD.MM.YYYY", at midnight; an empty text is no date. Text that is not a
// date raises EDomarixError with the message "\"<text>\" не является датой".
QDateTime TypedDate(const QString& text);
