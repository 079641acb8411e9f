/*
 * Limits a multi-line box to a length kept in a dynamic property on the box, and trims the typed
 * excess on each text change. SetUncutPlainText connects the trimming handler once per box, then
 * loads the text while the limit is 0, so the loaded text itself is never trimmed.
 */
#include "PlainTextLimit.h"

#include "TextLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

const char* const LimitProperty = "typingLimit";

void HoldBackExcess(QPlainTextEdit* edit) {
    const int limit = edit->property(LimitProperty).toInt();
    if (limit <= 0)
        return;
    const int excess = static_cast<int>(edit->toPlainText().length()) - limit;
    if (excess <= 0)
        return;
    // What was just typed or pasted ends at the cursor: the excess goes from there.
    QTextCursor cursor = edit->textCursor();
    const int end = cursor.position();
    // For example, with limit 10, 13 characters and the cursor at 8 after a paste, positions 5 to
    // 8 are removed. std::max stops the start from going below 0.
    cursor.setPosition(std::max(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}

} // namespace

void SetUncutPlainText(QPlainTextEdit* edit, const QString& text, int limit) {
    // The property is unset only on a box that is not connected yet, so repeated calls do not
    // connect the handler twice.
    if (!edit->property(LimitProperty).isValid())
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { HoldBackExcess(edit); });
    // With the limit at 0, the textChanged handler does nothing while setPlainText runs.
    edit->setProperty(LimitProperty, 0);
    edit->setPlainText(text);
    edit->setProperty(LimitProperty, UncutLimit(limit, text));
}
