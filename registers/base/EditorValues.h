#pragma once

#include "Currency.h"

#include <QDateTime>

class TVSTDateBox;
class TVSTNumberBox;

// Reading the boxes of an editor dialog. A box that holds text which is not a number or a date
// ends the command with a message pointing at the box ("\"<text>\" не является числом" / "…датой"),
// so that a typo is never stored as 0 or as no date.

// The amount of a number box; an empty box is 0.
Currency BoxAmount(TVSTNumberBox* box);
// The whole number of a number box; an empty box is 0.
int BoxWholeNumber(TVSTNumberBox* box);
// The date of a date box; an empty box is a null date.
QDateTime BoxDate(TVSTDateBox* box);
