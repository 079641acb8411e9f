#pragma once

#include <QString>

class QLineEdit;

// Typing limits of text boxes never cut a stored text: a box shows its whole text, and the limit
// only holds back what the user types beyond it.

// The limit for a box whose own limit is `limit` (0 or less: none, giving 0) and which shows `text`:
// never below the text's length.
int UncutLimit(int limit, const QString& text);

// Puts `text` into a one-line box with the typing limit `limit` (0 or less: no limit) without
// cutting it.
void SetUncutText(QLineEdit* edit, const QString& text, int limit);
