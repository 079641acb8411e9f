#pragma once

#include "ImpRec.h"

#include <QDialog>

// The import mode prompt: one button per mode, top to bottom 1 to 6, and "Отмена" at the bottom.
// A button stores its mode and closes the dialog.
class TGetImpModeForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetImpModeForm(QWidget* parent = nullptr);
    TImpMode FMode = imNone;
};

// Shows the prompt (created on first use) and returns the chosen mode, 0 when it was cancelled.
TImpMode GetImpMode();
