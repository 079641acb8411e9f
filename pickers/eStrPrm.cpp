/*
 * A one-line text prompt on TOkCancelForm, and AskString, which drives it. AskString reuses the
 * single instance from CreateFormOnce, so each call resets the title, label, text and minimum
 * length before Execute; nothing from an earlier call survives. OK is enabled while the box holds
 * at least FMinLength characters. On activation the text is focused and selected, so typing
 * replaces it.
 */
#include "eStrPrm.h"

#include "FormOnce.h"
#include "TextLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TeStrPrmForm::TeStrPrmForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("eStrPrmForm"));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    FLbText = new QLabel(QStringLiteral("Тема"), Body());
    FLbText->setObjectName(QStringLiteral("lbText"));
    FEdNote = new QLineEdit(Body());
    FEdNote->setObjectName(QStringLiteral("edNote"));
    FEdNote->setMinimumWidth(380);
    FLbText->setBuddy(FEdNote);
    layout->addWidget(FLbText);
    layout->addWidget(FEdNote);
}

void TeStrPrmForm::actOKExecute() {
    accept();
}

bool TeStrPrmForm::actOKUpdate() {
    // Blanks count toward the length, and a minimum of 0 keeps OK always enabled.
    return FEdNote->text().length() >= FMinLength;
}

void TeStrPrmForm::FormActivated() {
    FEdNote->setFocus();
    FEdNote->selectAll();
}

bool AskString(QString& text, const QString& caption, const QString& label, int maxLength, int minLength) {
    // The same form comes back on every call, hence every setting below is assigned again.
    TeStrPrmForm& form = CreateFormOnce<TeStrPrmForm>();
    form.setWindowTitle(caption);
    form.lbText()->setText(label);
    SetUncutText(form.edNote(), text, maxLength);
    form.SetMinLength(minLength);
    if (!form.Execute())
        return false;
    text = form.edNote()->text();
    return true;
}
