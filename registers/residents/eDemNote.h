#pragma once

#include "DBActionMode.h"
#include "DemRec.h"
#include "OkCancel.h"

class QComboBox;
class QPlainTextEdit;
class QToolButton;

// "Ответ на заявку": the request's text above, the reply typed below. OK (in mode amIns, the only
// mode that writes) stores the trimmed reply with the server's time and marks the request read;
// the dialog closes only when both statements succeeded.
class TeDemNoteForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TeDemNoteForm(QWidget* parent = nullptr);

    // Copies the record into FData and shows its request text and reply text.
    void SetData(const TDemRec& rec, TDBActionMode mode);
    const TDemRec& Data() const { return FData; }

    QPlainTextEdit* edDemText() const { return FEdDemText; }
    QPlainTextEdit* edDNoteText() const { return FEdDNoteText; }
    // The organization's reply templates: choosing one puts its text into the reply box (in place
    // of the selected text); the reply typed can be added as a template; the chosen one removed.
    void SetOrgINN(const QString& inn);
    QComboBox* cbTemplates() const { return FCbTemplates; }
    QToolButton* btnAddTemplate() const { return FBtnAddTemplate; }
    QToolButton* btnDelTemplate() const { return FBtnDelTemplate; }

protected:
    void actOKExecute() override;
    bool actOKUpdate() override;
    void FormActivated() override;

private:
    TDemRec FData;
    TDBActionMode FMode = amIns;
    QPlainTextEdit* FEdDemText;
    QPlainTextEdit* FEdDNoteText;
    QString FOrgINN;
    QStringList FTemplates;
    QComboBox* FCbTemplates;
    QToolButton* FBtnAddTemplate;
    QToolButton* FBtnDelTemplate;

    void FillTemplates();
    void UseTemplate(int index);
    void AddTemplate();
    void DeleteTemplate();
};

// Runs the reply dialog on `rec` in `mode`, with the reply templates of `orgINN`; on OK `rec` becomes the
// dialog's record (with the new reply's id, text and time) and true is returned, otherwise `rec` is left as
// it was.
bool EditDemNote(TDemRec& rec, TDBActionMode mode, const QString& orgINN = {});
