#pragma once

#include "OkCancel.h"

#include <QString>

class QLabel;
class QLineEdit;

// The one-line text prompt: a label and a text box; OK needs a text of at least FMinLength
// characters (counted as typed, blanks included).
class TeStrPrmForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TeStrPrmForm(QWidget* parent = nullptr);

    QLabel* lbText() const { return FLbText; }
    QLineEdit* edNote() const { return FEdNote; }
    int MinLength() const { return FMinLength; }
    void SetMinLength(int minLength) { FMinLength = minLength; }

protected:
    void actOKExecute() override;
    bool actOKUpdate() override;
    void FormActivated() override;

private:
    QLabel* FLbText;
    QLineEdit* FEdNote;
    int FMinLength = 0;
};

// Asks for a text. The prompt shows `caption`, `label` and the whole `text`, takes typing up to
// maxLength characters (0: no limit; a longer given text is shown whole, never cut) and enables OK
// from minLength characters on. On OK `text` receives the box's text as
// typed (not trimmed) and the result is true; otherwise `text` is left as it was.
bool AskString(QString& text, const QString& caption, const QString& label, int maxLength, int minLength);
