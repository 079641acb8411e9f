#pragma once

#include "Currency.h"

#include <QString>
#include <QtGlobal>

// A row of the work plan: a facility of the catalogue (ALevel 1) or one of its measures (ALevel 2)
// with the periodicity and volume planned for the building and year.
struct TPlanWorkRec {
    // 1 facility, 2 measure.
    quint16 ALevel = 0;
    qint32 AFacID = 0;
    QString AFacName;
    // 1 marks a facility that has measures.
    quint16 AFacType = 0;
    QString AFacCode;
    qint32 AMeasID = 0;
    QString AMeasName;
    QString AMeasED1;
    // The facility's work group; a measure carries its facility's.
    QString AWGroup;
    // Recommended periodicity, times a year (0: none).
    qint32 APPOpt = 0;
    // Planned periodicity, times a year (0: not planned).
    qint32 APP = 0;
    // Planned volume (0: not planned, -1: as needed).
    Currency APV;
    qint32 AOldPP = 0;
    Currency AOldPV;
    bool AChanged = false;

    bool IsMeasure() const { return ALevel == 2; }
    bool Differs() const { return APP != AOldPP || APV != AOldPV; }
    void Accept() {
        AOldPV = APV;
        AOldPP = APP;
        AChanged = false;
    }
    void Revert() {
        APV = AOldPV;
        APP = AOldPP;
        AChanged = false;
    }
};
