/*
 * Dialog for answering a request: the request text is shown read-only above, the reply is typed
 * below, and a combo of the organization's reply templates sits between them. SetOrgINN loads the
 * templates and rebuilds the combo, and choosing, adding or deleting a template keeps FTemplates
 * and the combo in step: combo index i shows FTemplates[i-1], after the prompt item at 0. On OK in
 * insert mode the reply row is inserted and then the request is given status 1. If that update
 * fails, the new row is deleted and the error is rethrown, so a second try does not store the
 * reply twice.
 */
#include "eDemNote.h"

#include "FormOnce.h"
#include "Format.h"
#include "HSDialogs.h"
#include "PlainTextLimit.h"
#include "RunEditor.h"
#include "SQLUtils.h"

#include "ReplyTemplates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Limit handed to SetUncutPlainText along with the stored reply when a record is loaded.
constexpr int MaxTextLength = 1000;

} // namespace

TeDemNoteForm::TeDemNoteForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("eDemNoteForm"));
    setWindowTitle(QStringLiteral("Ответ на заявку"));
    // A resizable tool window, unlike the fixed dialogs of the base.
    setWindowFlag(Qt::Tool, true);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    // Drops the size constraint the base layout had, so that resize(480, 360) and the size grip
    // below take effect.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setSizeGripEnabled(true);

    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(0, 0, 0, 0);
    FEdDemText = new QPlainTextEdit(Body());
    FEdDemText->setObjectName(QStringLiteral("edDemText"));
    // Read-only and focused only by click, so Tab skips it, while its text can still be selected
    // and copied.
    FEdDemText->setReadOnly(true);
    FEdDemText->setFocusPolicy(Qt::ClickFocus);
    FEdDemText->setTabChangesFocus(true);
    QPalette palette = FEdDemText->palette();
    palette.setColor(QPalette::Base, QColor(248, 252, 239));
    FEdDemText->setPalette(palette);
    FEdDemText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* label = new QLabel(QStringLiteral("  Ваш ответ"), Body());
    label->setObjectName(QStringLiteral("lbDNoteText"));
    FEdDNoteText = new QPlainTextEdit(Body());
    FEdDNoteText->setObjectName(QStringLiteral("edDNoteText"));
    FEdDNoteText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FEdDNoteText->setTabChangesFocus(true);
    label->setBuddy(FEdDNoteText);
    auto* templates = new QHBoxLayout;
    templates->setContentsMargins(0, 0, 0, 0);
    FCbTemplates = new QComboBox(Body());
    FCbTemplates->setObjectName(QStringLiteral("cbTemplates"));
    FCbTemplates->setToolTip(QStringLiteral("Начать ответ с шаблона"));
    FCbTemplates->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FCbTemplates->setMinimumContentsLength(20);
    FBtnAddTemplate = new QToolButton(Body());
    FBtnAddTemplate->setObjectName(QStringLiteral("btnAddTemplate"));
    FBtnAddTemplate->setText(QStringLiteral("В шаблоны"));
    FBtnAddTemplate->setToolTip(QStringLiteral("Сохранить ответ как шаблон"));
    FBtnDelTemplate = new QToolButton(Body());
    FBtnDelTemplate->setObjectName(QStringLiteral("btnDelTemplate"));
    FBtnDelTemplate->setText(QStringLiteral("Удалить шаблон"));
    FBtnDelTemplate->setToolTip(QStringLiteral("Удалить выбранный шаблон"));
    templates->addWidget(label);
    templates->addStretch(1);
    templates->addWidget(FCbTemplates, 2);
    templates->addWidget(FBtnAddTemplate);
    templates->addWidget(FBtnDelTemplate);
    // activated is emitted only on a user's choice, not by the setCurrentIndex(0) in
    // FillTemplates, so rebuilding the list never inserts a template.
    connect(FCbTemplates, &QComboBox::activated, this, [this](int index) { UseTemplate(index); });
    connect(FBtnAddTemplate, &QToolButton::clicked, this, [this] { AddTemplate(); });
    connect(FBtnDelTemplate, &QToolButton::clicked, this, [this] { DeleteTemplate(); });
    body->addWidget(FEdDemText, 1);
    body->addLayout(templates);
    body->addWidget(FEdDNoteText, 1);
    resize(480, 360);
}

void TeDemNoteForm::SetData(const TDemRec& rec, TDBActionMode mode) {
    FData = rec;
    FMode = mode;
    FEdDemText->setPlainText(rec.ADemText);
    SetUncutPlainText(FEdDNoteText, rec.ADNoteText, MaxTextLength);
}

void TeDemNoteForm::SetOrgINN(const QString& inn) {
    FOrgINN = inn;
    // Templates are loaded on every call, so the shared form shows the list of whichever
    // organization it was last given.
    FTemplates = LoadReplyTemplates(inn);
    FillTemplates();
}

// The first item is the prompt; the templates follow in the order they were added.
void TeDemNoteForm::FillTemplates() {
    FCbTemplates->clear();
    FCbTemplates->addItem(FTemplates.isEmpty() ? QStringLiteral("Шаблонов нет")
                                               : QStringLiteral("Шаблоны ответов"));
    for (const QString& text : FTemplates)
        FCbTemplates->addItem(ReplyTemplateCaption(text));
    // After each rebuild the prompt is selected and delete is disabled until the user picks a
    // template again.
    FCbTemplates->setCurrentIndex(0);
    FBtnDelTemplate->setEnabled(false);
}

void TeDemNoteForm::UseTemplate(int index) {
    // Index 0 is the prompt; for example index 2 inserts FTemplates[1]. The upper bound stops an
    // index past the list.
    FBtnDelTemplate->setEnabled(index > 0);
    if (index <= 0 || index > FTemplates.size())
        return;
    FEdDNoteText->insertPlainText(FTemplates.at(index - 1));
    FEdDNoteText->setFocus();
}

void TeDemNoteForm::AddTemplate() {
    const QString text = FEdDNoteText->toPlainText().trimmed();
    // A blank reply, or one already in the list after trimming, is ignored, so this path adds no
    // duplicates.
    if (text.isEmpty() || FTemplates.contains(text))
        return;
    FTemplates << text;
    // Stored first, then the combo is rebuilt from FTemplates as it is in memory, not reloaded.
    SaveReplyTemplates(FOrgINN, FTemplates);
    FillTemplates();
}

void TeDemNoteForm::DeleteTemplate() {
    const int index = FCbTemplates->currentIndex();
    // The prompt, or an index past the list, deletes nothing.
    if (index <= 0 || index > FTemplates.size())
        return;
    FTemplates.removeAt(index - 1);
    SaveReplyTemplates(FOrgINN, FTemplates);
    FillTemplates();
}

bool TeDemNoteForm::actOKUpdate() {
    return !FEdDNoteText->toPlainText().trimmed().isEmpty();
}

void TeDemNoteForm::FormActivated() {
    FEdDNoteText->setFocus();
    FEdDNoteText->selectAll();
}

void TeDemNoteForm::actOKExecute() {
    // In any other mode OK returns without writing and without calling accept().
    if (FMode != amIns)
        return;
    const QString text = FEdDNoteText->toPlainText().trimmed();
    if (text.isEmpty())
        MsgErrorAbort(QStringLiteral("Не введен текст"), FEdDNoteText);
    // One server timestamp serves as both the reply's dnote_date and the request's date_upd, so
    // the two always match.
    const QDateTime now = GetSQLDate(QStringLiteral("SELECT NOW()"));
    // The key comes with the insert itself, so that a reconnect cannot lose it.
    const qint64 noteId = ExecSQLInsert(
        Format(QStringLiteral("INSERT INTO Demand_notes (user_id, demand_id, dnote_text, dnote_date) VALUES "
                              "(%d, %d,%s,%s);"),
               {FData.AUserID, FData.ADemID, StrToSQL(text), DateToSQL(now)}));
    try {
        // A request deleted meanwhile is found here (no row): its reply goes, and the dialog closes.
        ExecSQLExpectRow(
            Format(QStringLiteral("UPDATE Demands SET demand_status = 1, date_upd = %s WHERE demand_id = %d"),
                   {DateToSQL(now), FData.ADemID}));
    } catch (...) {
        // The reply written a moment ago goes: after any other error the dialog stays open for another
        // try, which must not store it twice.
        try {
            // A failure of this delete is swallowed so that the original error is the one
            // rethrown.
            ExecSQLFmt(QStringLiteral("DELETE FROM Demand_notes WHERE dnote_id = %s"), {Int64ToSQL(noteId)});
        } catch (...) {
        }
        throw;
    }
    // FData changes only after both statements have succeeded; the 64-bit key is narrowed to fit
    // ADNoteID.
    FData.ADNoteID = static_cast<qint32>(noteId);
    FData.ADNoteText = text;
    FData.ADNoteDate = now;
    FData.ADemStatus = 1;
    accept();
}

bool EditDemNote(TDemRec& rec, TDBActionMode mode, const QString& orgINN) {
    // The form is shared between calls, so the templates are set for this organization before
    // every run.
    TeDemNoteForm& form = CreateFormOnce<TeDemNoteForm>();
    form.SetOrgINN(orgINN);
    return RunEditor(form, mode, rec);
}
