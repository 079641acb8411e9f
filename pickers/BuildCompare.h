#pragma once

#include "BuildRec.h"

#include <QString>

// Order of the rows of the served housing stock.

// Compares two texts ignoring the case of the Latin letters A–Z only; every other character is
// compared by its code (so "б" and "Б" differ). Negative, 0 or positive like strcmp.
int CompareTextLatin(const QString& a, const QString& b);

// Level, then town, then street name (both with CompareTextLatin), then the numeric order of the
// house number, then the house number text. The street type takes no part.
int CompareBuildRows(const TBuildRec& a, const TBuildRec& b);
