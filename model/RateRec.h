#pragma once

#include "Currency.h"

#include <QString>
#include <QtGlobal>

// A row of the tariff register: a facility of the catalogue and the tariff the organization
// charges for it in the building (for a group, the sum of the tariffs below it).
struct TRateRec {
    qint32 AFacID = 0;
    QString AFacName;
    // 0 group, 1 a facility that takes a tariff.
    quint16 AFacType = 0;
    QString AFacCode;
    QString AFacEd;
    Currency AR1;
    Currency AOldR1;
    bool AChanged = false;

    void Accept() {
        AOldR1 = AR1;
        AChanged = false;
    }
    void Revert() {
        AR1 = AOldR1;
        AChanged = false;
    }
};
