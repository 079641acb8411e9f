#include "YearList.h"

#include <QComboBox>

// Rebuilds the box with one item per year from 2011 to today's year and selects the wanted year.
void FillYearList(QComboBox* box, int currentYear, const QDate& today) {
    const int year = today.year();
    if (year <= 2012)
        return;
    box->clear();
    for (int y = 2011; y <= year; ++y)
        box->addItem(QString::number(y), QString::number(y));
    const int selected = currentYear > 0 ? currentYear : year;
    box->setCurrentIndex(box->findData(QString::number(selected)));
}
