#pragma once

#include <QDateEdit>

// A date box that is one Tab stop: Tab leaves it for the next control instead of stepping through
// its day, month and year (the arrows and typing still move between them).
class TDateField : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
