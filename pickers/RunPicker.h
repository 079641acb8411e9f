#pragma once

#include <QDialog>

// Shows a picker modally; when it closes with OK while a record is current (`current` tells which),
// copies that record to `out` and returns true.
template <class Form, class Rec> bool RunPicker(Form& form, const Rec* (Form::*current)() const, Rec& out) {
    if (form.exec() != QDialog::Accepted)
        return false;
    const Rec* chosen = (form.*current)();
    if (!chosen)
        return false;
    out = *chosen;
    return true;
}
