#pragma once

#include "Currency.h"

#include <QString>
#include <QtGlobal>

#include <array>

// Twelve monthly amounts; index 1 to 12 is the month (index 0 is unused).
struct TMonthRec {
    std::array<Currency, 13> v{};

    Currency& operator[](int month) { return v[static_cast<size_t>(month)]; }
    Currency operator[](int month) const { return v[static_cast<size_t>(month)]; }
    friend bool operator==(const TMonthRec& a, const TMonthRec& b) = default;
};

// A contractor of the building and year: the organization itself (ALevel 0), another
// organization (1) or the row "Добавить исполнителя" (2).
struct TFactOrgRec {
    quint16 ALevel = 0;
    QString AOrgPDINN;
    QString AOrgPDName;
};

// A row of the completed works: a facility of the catalogue (ALevel 1; its costs are the totals of
// everything below it) or a measure (ALevel 2) with what the contractor did month by month.
struct TFactWorkRec {
    quint16 ALevel = 0;
    qint32 AFacID = 0;
    QString AFacName;
    // 1 marks a facility whose measures are loaded when it is expanded.
    quint16 AFacType = 0;
    QString AFacCode;
    QString AWGroup;
    qint32 AMeasID = 0;
    QString AMeasName;
    // Units of volume 1 and 2; empty: that volume is not kept for the measure.
    QString AMeasED1;
    QString AMeasED2;
    TMonthRec AFV1;
    TMonthRec AFV2;
    // Average price per unit of volume 1: derived, never stored.
    TMonthRec AFC;
    TMonthRec AFS;
    TMonthRec AOldFV1;
    TMonthRec AOldFV2;
    TMonthRec AOldFC;
    TMonthRec AOldFS;
    // Beside the months: the volume 1 planned for the year (-1 for a measure done as needed; a
    // facility sums the planned volumes below it) and the volume 1 completed over the year by every
    // contractor of the building, kept up to date with the edits.
    Currency APlanned;
    Currency ADone;
    Currency AOldDone;
    bool AChanged = false;

    bool IsMeasure() const { return ALevel == 2; }
    bool Differs() const { return AFV1 != AOldFV1 || AFV2 != AOldFV2 || AFC != AOldFC || AFS != AOldFS; }
    // AFC[m] = AFS[m] / AFV1[m] to 2 decimals (halves to even) when both are non-zero, else 0.
    void RecalcPrice(int month);
    void Accept() {
        AOldFV1 = AFV1;
        AOldFV2 = AFV2;
        AOldFC = AFC;
        AOldFS = AFS;
        AOldDone = ADone;
        AChanged = false;
    }
    void Revert() {
        AFV1 = AOldFV1;
        AFV2 = AOldFV2;
        AFC = AOldFC;
        AFS = AOldFS;
        ADone = AOldDone;
        AChanged = false;
    }
};
