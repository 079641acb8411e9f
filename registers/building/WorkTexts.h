#pragma once

#include "Currency.h"

#include <QString>

// How the work registers show their numbers.

// A periodicity in times a year: empty for 0, "104 (2 раза в неделю)", "182 (1 раз в 2 дня)", else
// the number.
QString PeriodicityText(int timesAYear);

// A planned volume: empty for 0, "по мере необходимости" for -1, else the shortest decimal text in
// the user's locale.
QString PlanVolumeText(Currency volume);

// A volume: empty for 0, else the shortest decimal text in the user's locale.
QString VolumeText(Currency volume);

// An amount of money with two decimals and the locale's group and decimal separators
// ("12 345,60" in a Russian locale); empty for 0.
QString MoneyText(Currency amount);
