#pragma once

#include <QPlainTextEdit>

// The text box of the cell editors for rows higher than one line: wraps words and keeps the
// text within a maximum length (0: no limit).
class TVSTMemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TVSTMemoBox(QWidget* parent = nullptr);

    void SetMaxLength(int length);
    int MaxLength() const { return m_maxLength; }

private:
    void Truncate();

    int m_maxLength = 0;
};
