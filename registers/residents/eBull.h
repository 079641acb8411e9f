#pragma once

#include "BullRec.h"
#include "DBActionMode.h"
#include "OkCancel.h"

class QLineEdit;
class QPlainTextEdit;
class TVSTDateBox;

// "Объявление": title, text and the last day of display of an announcement. OK checks the input,
// takes the server's time as the time of the save and writes the announcement (a new one for the
// whole served stock in mode amIns, the changed one in mode amEdt); the dialog closes only when
// the statement succeeded.
class TeBullForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TeBullForm(QWidget* parent = nullptr);

    void SetData(const TBullRec& rec, TDBActionMode mode);
    const TBullRec& Data() const { return FData; }
    // The organization whose announcements may be changed.
    void SetOrgINN(const QString& inn) { FOrgINN = inn; }
    // The user a new announcement is written by.
    void SetAuthorID(qint32 userID) { FAuthorID = userID; }

    QLineEdit* edNote() const { return FEdNote; }
    QPlainTextEdit* edText() const { return FEdText; }
    TVSTDateBox* edEDate() const { return FEdEDate; }

protected:
    void actOKExecute() override;
    bool actOKUpdate() override;
    void FormActivated() override;

private:
    TBullRec FData;
    TDBActionMode FMode = amIns;
    QString FOrgINN;
    qint32 FAuthorID = 0;
    QLineEdit* FEdNote;
    QPlainTextEdit* FEdText;
    TVSTDateBox* FEdEDate;
};

// Runs the editor on `rec` in `mode` for the organization `orgINN`, a new announcement written by
// the user `authorID`; on OK `rec` becomes the saved record and true is returned, otherwise `rec`
// is left as it was.
bool EditBull(TBullRec& rec, TDBActionMode mode, const QString& orgINN, qint32 authorID);
