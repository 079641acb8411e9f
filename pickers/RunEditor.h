#pragma once

#include "DBActionMode.h"
#include "OkCancel.h"

// Shows an editor dialog modally on a copy of `rec` in `mode` (the dialog checks and writes the
// record itself and closes with OK only when that succeeded); on OK `rec` becomes the record the
// dialog holds and true is returned, otherwise `rec` is left as it was. `context` goes to the
// dialog's SetData after the mode (the organization, the building the record belongs to).
// A record that the write found gone raises ERecordGone (TOkCancelForm::Execute).
template <class Form, class Rec, class... Context>
bool RunEditor(Form& form, TDBActionMode mode, Rec& rec, const Context&... context) {
    form.SetData(rec, mode, context...);
    if (!form.Execute())
        return false;
    rec = form.Data();
    return true;
}
