/*
 * A wrapping plain-text editor that cuts its text back to the maximum length after every change;
 * Tab moves the focus instead of inserting a tab.
 */
#include "VSTMemoBox.h"

#include <QTextCursor>

TVSTMemoBox::TVSTMemoBox(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TVSTMemoBox::Truncate);
}

void TVSTMemoBox::SetMaxLength(int length) {
    m_maxLength = std::max(length, 0);
    Truncate();
}

void TVSTMemoBox::Truncate() {
    if (m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    // Blocking signals keeps setPlainText from firing textChanged and re-entering Truncate.
    const QSignalBlocker block(this);
    setPlainText(text.left(m_maxLength));
    moveCursor(QTextCursor::End);
}
