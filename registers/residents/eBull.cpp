#include "eBull.h"

#include "BulletinRows.h"
#include "FormOnce.h"
#include "HSDialogs.h"
#include "RunEditor.h"
#include "SQLUtils.h"
#include "VSTDateBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TeBullForm::TeBullForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("eBullForm"));
    setWindowTitle(QStringLiteral("Объявление"));
    auto* layout = new QFormLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    FEdNote = new QLineEdit(Body());
    FEdNote->setObjectName(QStringLiteral("edNote"));
    FEdNote->setMaxLength(255);
    FEdNote->setMinimumWidth(420);
    FEdText = new QPlainTextEdit(Body());
    FEdText->setObjectName(QStringLiteral("edText"));
    FEdText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FEdText->setTabChangesFocus(true);
    FEdText->setMinimumHeight(160);
    FEdEDate = new TVSTDateBox(QStringLiteral("DD.MM.YYYY"), Body());
    FEdEDate->setObjectName(QStringLiteral("edEDate"));
    FEdEDate->setMaximumWidth(120);
    layout->addRow(QStringLiteral("Тема"), FEdNote);
    layout->addRow(QStringLiteral("Текст"), FEdText);
    layout->addRow(QStringLiteral("Дата действия, до"), FEdEDate);
}

void TeBullForm::SetData(const TBullRec& rec, TDBActionMode mode) {
    FData = rec;
    FMode = mode;
    FEdNote->setText(rec.ABullNote);
    FEdText->setPlainText(rec.ABullText);
    FEdEDate->SetDateTime(rec.ABullEDate);
}

bool TeBullForm::actOKUpdate() {
    return !FEdNote->text().trimmed().isEmpty() && !FEdText->toPlainText().trimmed().isEmpty();
}

void TeBullForm::FormActivated() {
    FEdNote->setFocus();
    FEdNote->selectAll();
}

void TeBullForm::actOKExecute() {
    TBullRec rec = FData;
    rec.ABullNote = FEdNote->text();
    rec.ABullText = FEdText->toPlainText();
    if (rec.ABullNote.trimmed().isEmpty())
        MsgErrorAbort(QStringLiteral("Не введен заголовок"), FEdNote);
    if (rec.ABullText.trimmed().isEmpty())
        MsgErrorAbort(QStringLiteral("Не введен текст"), FEdText);
    if (FEdEDate->IsEmpty() || FEdEDate->DateTime().isNull())
        MsgErrorAbort(QStringLiteral("Не введена дата окончания действия объявления"), FEdEDate);
    rec.ABullCDate = GetSQLDate(QStringLiteral("SELECT NOW()"));
    rec.ABullEDate = QDateTime(FEdEDate->DateTime().date(), QTime(0, 0));
    if (rec.ABullEDate < rec.ABullCDate)
        MsgErrorAbort(
            QStringLiteral("Дата окончания действия объявления не может быть меньше даты его создания"),
            FEdEDate);
    switch (FMode) {
    case amIns:
        rec.ABullID = static_cast<qint32>(ExecSQLInsert(MakeInsertSQL(
            QStringLiteral("Bulletins"),
            {FAuthorID, rec.ABullNote, rec.ABullText, rec.ABullCDate, rec.ABullEDate, true},
            {QStringLiteral("user_id"), QStringLiteral("bull_note"), QStringLiteral("bull_text"),
             QStringLiteral("bull_cdate"), QStringLiteral("bull_edate"), QStringLiteral("all_build")})));
        rec.AAllBuild = true;
        break;
    case amEdt:
        // Only an announcement of the organization is changed.
        ExecSQLExpectRow(MakeUpdateSQL(QStringLiteral("Bulletins"),
                                       OwnBulletinCondition(rec.ABullID, FOrgINN),
                                       {rec.ABullNote, rec.ABullText, rec.ABullCDate, rec.ABullEDate},
                                       {QStringLiteral("bull_note"), QStringLiteral("bull_text"),
                                        QStringLiteral("bull_cdate"), QStringLiteral("bull_edate")}));
        break;
    default:
        return;
    }
    FData = rec;
    accept();
}

bool EditBull(TBullRec& rec, TDBActionMode mode, const QString& orgINN, qint32 authorID) {
    TeBullForm& form = CreateFormOnce<TeBullForm>();
    form.SetOrgINN(orgINN);
    form.SetAuthorID(authorID);
    return RunEditor(form, mode, rec);
}
