#pragma once

#include <QDate>

class QComboBox;

// Fills a year list with the years 2011 to this year (item text and key equal) and selects
// `currentYear` when it is set, else this year. Before 2013 the list is left as it is.
void FillYearList(QComboBox* box, int currentYear, const QDate& today = QDate::currentDate());
