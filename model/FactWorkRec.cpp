/*
 * Derives a measure's monthly average price from its costs and volume 1 using integer arithmetic
 * only.
 */
#include "FactWorkRec.h"

#include <cstdlib>

void TFactWorkRec::RecalcPrice(int month) {
    const qint64 volume = AFV1[month].raw;
    const qint64 costs = AFS[month].raw;
    if (volume == 0 || costs == 0) {
        AFC[month] = Currency();
        return;
    }
    // Cents of costs / volume, exactly, rounded with halves to even.
    const bool negative = (volume < 0) != (costs < 0);
    const qint64 num = std::llabs(costs) * 100;
    const qint64 den = std::llabs(volume);
    qint64 cents = num / den;
    // The doubled remainder is compared with the divisor: for costs 1 (raw 10000) over volume 3
    // (raw 30000), 1000000 / 30000 is 33 remainder 10000, and 20000 < 30000, so the price is 0.33.
    const qint64 twice = (num % den) * 2;
    if (twice > den || (twice == den && cents % 2 == 1))
        ++cents;
    AFC[month] = Currency::fromRaw((negative ? -cents : cents) * (Currency::Scale / 100));
}
