#pragma once

#include "BullRec.h"
#include "RecordEditor.h"

class QLineEdit;
class QPlainTextEdit;
class TVSTDateBox;

// "Объявление": title, text and the last day of display of an announcement (BulletinsDesc::Editor).
// OK checks the input, takes the server's time as the time of the save and writes the announcement
// (a new one for the whole served stock in mode amIns, the changed one in mode amEdt); the dialog
// closes only when the statement succeeded. OK is enabled while a title and a text are typed.
class TeBullForm : public TRecordEditor<TBullRec> {
    Q_OBJECT
public:
    explicit TeBullForm(QWidget* parent = nullptr);

    // The organization whose announcements may be changed.
    void SetOrgINN(const QString& inn) { FTarget.scope.orgInn = inn; }
    // The user a new announcement is written by.
    void SetAuthorID(qint32 userID) { FTarget.user.AUserID = userID; }

    QLineEdit* edNote() const;
    QPlainTextEdit* edText() const;
    TVSTDateBox* edEDate() const;

protected:
    bool actOKUpdate() override;
};

// Runs the editor (created at first use and reused) on `rec` in `mode`, written for `target` (its
// organization and user); on OK `rec` becomes the saved record and true is returned, otherwise
// `rec` is left as it was.
bool EditBull(TBullRec& rec, TDBActionMode mode, const TEditTarget& target);
