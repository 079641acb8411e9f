#pragma once

#include "DBActionMode.h"
#include "OkCancel.h"
#include "OrgCardCheck.h"
#include "OrgRec.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// The organization card: registration data, contacts, working hours, memberships and description
// of one organization, on four tabs. OK checks the card and writes it to Organizations (INSERT for
// a new organization, UPDATE otherwise); the dialog closes only when the statement succeeded.
class TeOrgForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TeOrgForm(QWidget* parent = nullptr);

    // Copies the record into FData, fills the controls from it and sets the caption and enabling.
    void SetData(const TOrgRec& org, TDBActionMode mode);
    const TOrgRec& Data() const { return FData; }
    TDBActionMode Mode() const { return FMode; }

    QTabWidget* pcMain() const { return FPcMain; }
    // The control a failed check points at.
    QWidget* FieldControl(TOrgCardField field) const;

protected:
    void actOKExecute() override;
    void FormActivated() override;

private:
    void ReadControls();
    QLineEdit* AddText(const char* name, int maxLength);

    TOrgRec FData;
    TDBActionMode FMode = amIns;

    QTabWidget* FPcMain;
    // Main data
    QLineEdit* edFName;
    QLineEdit* edName;
    QLineEdit* edINN;
    QLineEdit* edKPP;
    QLineEdit* edOGRN;
    QDateEdit* edRegDate;
    QComboBox* cbOType;
    QLineEdit* edRegOrg;
    QLineEdit* edAddr;
    // Contacts and working hours
    QLineEdit* edFAddr;
    QLineEdit* edJTLDir;
    QLineEdit* edFioDir;
    QLineEdit* edTel;
    QLineEdit* edFAX;
    QLineEdit* edHTTP;
    QLineEdit* edEMail;
    QLineEdit* edWT[7];
    QLineEdit* edWTD;
    // Memberships
    QLineEdit* edSROName[3];
    QLineEdit* edSROAddr[3];
    QLineEdit* edSROHttp[3];
    // Description
    QPlainTextEdit* meAbout;
};

// Opens the card of `org` in `mode` (amIns: a new organization, amEdt: an existing one). True when
// the dialog closed with OK after a successful write; `org` then holds the values as entered.
// Otherwise `org` is left as it was.
bool EditOrg(TOrgRec& org, TDBActionMode mode);
