#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Money and volumes: a fixed-point amount with four decimals (the value times 10000).
struct Currency {
    qint64 raw = 0;

    static constexpr qint64 Scale = 10000;

    // Rounds to four decimals, halves to even.
    static Currency fromDouble(double value);
    static Currency fromRaw(qint64 raw) { return Currency{raw}; }

    double toDouble() const { return double(raw) / Scale; }
    // The value with a point and without trailing zeros ("12.5", "3").
    QString toString() const;

    friend bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
    friend Currency operator+(Currency a, Currency b) { return Currency{a.raw + b.raw}; }
    friend Currency operator-(Currency a, Currency b) { return Currency{a.raw - b.raw}; }
};
Q_DECLARE_METATYPE(Currency)
