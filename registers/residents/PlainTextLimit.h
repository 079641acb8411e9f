#pragma once

#include <QString>

class QPlainTextEdit;

// Puts `text` into a multi-line box whose typing is limited to `limit` characters (0 or less: no
// limit) without cutting the text: the limit never falls below the text's length, and only what
// the user types beyond it is held back.
void SetUncutPlainText(QPlainTextEdit* edit, const QString& text, int limit);
