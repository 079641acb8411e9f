/*
 * Sets a line edit's maximum length to at least its text's length, so that setting the text never
 * cuts it.
 */
#include "TextLimit.h"

#include <QLineEdit>

#include <algorithm>

namespace {
// A one-line box's own limit when none is set.
constexpr int LineEditNoLimit = 32767;
} // namespace

int UncutLimit(int limit, const QString& text) {
    if (limit <= 0)
        return 0;
    // Example: limit 10 with a 15-character text gives 15; with a 3-character text it gives 10.
    return std::max(limit, static_cast<int>(text.size()));
}

void SetUncutText(QLineEdit* edit, const QString& text, int limit) {
    const int uncut = UncutLimit(limit, text);
    // Without a limit the edit gets 32767, or the text's length when that is longer.
    edit->setMaxLength(uncut > 0 ? uncut : std::max(LineEditNoLimit, static_cast<int>(text.size())));
    edit->setText(text);
}
