#pragma once

#include "DBActionMode.h"
#include "Errors.h"
#include "OkCancel.h"

#include <QDialog>

// Shows an editor dialog modally on a copy of `rec` in `mode` (the dialog checks and writes the
// record itself and closes with OK only when that succeeded); on OK `rec` becomes the record the
// dialog holds and true is returned, otherwise `rec` is left as it was. A record that the write
// found gone raises ERecordGone.
template <class Form, class Rec> bool RunEditor(Form& form, TDBActionMode mode, Rec& rec) {
    form.SetData(rec, mode);
    const int result = form.exec();
    if (result == EditorRecordGone)
        throw ERecordGone();
    if (result != QDialog::Accepted)
        return false;
    rec = form.Data();
    return true;
}
