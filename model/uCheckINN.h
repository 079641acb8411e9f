#pragma once

#include <QString>

// True only when the text is a valid Russian taxpayer number (INN): 10 digits with one check
// digit or 12 digits with two. Any other text, letters or blanks included, gives false.
bool CheckINN(const QString& inn);
