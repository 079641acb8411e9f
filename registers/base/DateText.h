#pragma once

#include <QDateTime>
#include <QString>

// A date as day, month and four-digit year joined by the date separator of the default locale
// ("01.07.2023" in a Russian locale); empty for no date.
QString LocaleDateText(const QDate& date);
QString LocaleDateText(const QDateTime& date);
// The month and four-digit year of a date joined by the same separator ("03.2023").
QString LocaleMonthText(const QDate& date);
