/*
 * Builds the four-tab organization card, moves a TOrgRec into its controls and back, and writes it
 * on OK. SetData keeps a copy of the record in FData and fills each box. ReadControls overwrites
 * only the shown fields of FData, and actOKExecute reads, checks with CheckOrgCard, then runs the
 * INSERT or UPDATE script before accepting. Text boxes remember their typing limit in a dynamic
 * property, so stored texts longer than that limit can still be shown whole. A registration date
 * equal to NoDate means no date, both in the box and in the record.
 */
#include "eOrg.h"

#include "DateField.h"
#include "FormOnce.h"
#include "HSDialogs.h"
#include "OrgStatements.h"
#include "RunEditor.h"
#include "SQLUtils.h"
#include "TextLimit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The lowest value of a date box stands for "no date" and shows as a blank box.
const QDate NoDate(1900, 1, 1);

// One entry of the type list: the text shown in cbOType and the id kept as its item data and
// stored in AOTypeID.
struct OrgType {
    const char* name;
    int id;
};
// Listed in combo order; ids 0 to 5 here equal the row indices, but SetData and ReadControls go
// through findData and currentData, so the two may differ.
const OrgType OrgTypes[] = {
    {"Не указан", 0}, {"УК", 1}, {"ТСЖ", 2}, {"ЖК", 3}, {"ЖСК", 4}, {"Подрядная организация", 5},
};

// The typing limit a box was made with; a longer stored text raises the box's own limit for a while.
const char* const TypingLimit = "typingLimit";

// Records the limit under TypingLimit before applying it, because PutText may later raise
// maxLength and needs the original number to pass to SetUncutText.
void SetTypingLimit(QLineEdit* edit, int maxLength) {
    edit->setProperty(TypingLimit, maxLength);
    edit->setMaxLength(maxLength);
}

// Shows a stored text whole, whatever the box's typing limit.
void PutText(QLineEdit* edit, const QString& text) {
    // A box made without SetTypingLimit has no such property, and toInt then yields 0.
    SetUncutText(edit, text, edit->property(TypingLimit).toInt());
}

void SetDigitsOnly(QLineEdit* edit, int maxLength) {
    // A function-local static, built once and shared by every digit box; the pattern also accepts
    // the empty text, so these fields may be left blank.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The validator is parented to the box and is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    // AddText has already set the same limit for every box this is called on; setting it again
    // keeps the property and maxLength in step.
    SetTypingLimit(edit, maxLength);
}

} // namespace

// Creates a text box owned by the form, named so it can be found by object name, with its typing
// limit recorded; the caller places it in a layout.
QLineEdit* TeOrgForm::AddText(const char* name, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    SetTypingLimit(edit, maxLength);
    return edit;
}

TeOrgForm::TeOrgForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("eOrgForm"));
    // Zero margins so the tab widget fills the dialog body.
    auto* bodyLayout = new QVBoxLayout(Body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    FPcMain = new QTabWidget(Body());
    FPcMain->setObjectName(QStringLiteral("pcMain"));
    bodyLayout->addWidget(FPcMain);

    // 1. Main data
    auto* tsMain = new QWidget;
    // The tab pages are made without a parent; addTab gives them the tab widget as parent.
    tsMain->setObjectName(QStringLiteral("tsMain"));
    auto* mainForm = new QFormLayout(tsMain);
    edFName = AddText("edFName", 160);
    edName = AddText("edName", 60);
    edINN = AddText("edINN", 12);
    SetDigitsOnly(edINN, 12);
    edKPP = AddText("edKPP", 9);
    SetDigitsOnly(edKPP, 9);
    edOGRN = AddText("edOGRN", 15);
    SetDigitsOnly(edOGRN, 15);
    edRegDate = new TDateField(this);
    edRegDate->setObjectName(QStringLiteral("edRegDate"));
    edRegDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edRegDate->setCalendarPopup(true);
    edRegDate->setMinimumDate(NoDate);
    // With the minimum at NoDate, QDateEdit shows the special value text whenever the date equals
    // the minimum, so NoDate appears as a blank box.
    edRegDate->setSpecialValueText(QStringLiteral(" "));
    auto* btnRegDateClear = new QToolButton(this);
    btnRegDateClear->setObjectName(QStringLiteral("btnRegDateClear"));
    btnRegDateClear->setText(QStringLiteral("×"));
    btnRegDateClear->setToolTip(QStringLiteral("Очистить дату"));
    // Kept out of the focus chain so Tab moves from the date straight on to the next field.
    btnRegDateClear->setFocusPolicy(Qt::NoFocus);
    // Clearing sets the date back to NoDate, which ReadControls turns into a null date; edRegDate
    // as context ties the connection to the date box's lifetime.
    connect(btnRegDateClear, &QToolButton::clicked, edRegDate, [this] { edRegDate->setDate(NoDate); });
    auto* regDateRow = new QHBoxLayout;
    regDateRow->addWidget(edRegDate);
    regDateRow->addWidget(btnRegDateClear);
    regDateRow->addStretch(1);
    cbOType = new QComboBox(this);
    cbOType->setObjectName(QStringLiteral("cbOType"));
    // Item text is the type name and item data the id; SetData finds the row by data, not by
    // position.
    for (const OrgType& type : OrgTypes)
        cbOType->addItem(QString::fromUtf8(type.name), type.id);
    edRegOrg = AddText("edRegOrg", 160);
    edAddr = AddText("edAddr", 160);
    edFName->setMinimumWidth(420);
    mainForm->addRow(QStringLiteral("Полное наименование"), edFName);
    mainForm->addRow(QStringLiteral("Сокращенное наименование"), edName);
    mainForm->addRow(QStringLiteral("ИНН"), edINN);
    mainForm->addRow(QStringLiteral("КПП"), edKPP);
    mainForm->addRow(QStringLiteral("ОГРН"), edOGRN);
    mainForm->addRow(QStringLiteral("Дата регистрации"), regDateRow);
    mainForm->addRow(QStringLiteral("Тип организации"), cbOType);
    mainForm->addRow(QStringLiteral("Регистрационный орган"), edRegOrg);
    mainForm->addRow(QStringLiteral("Адрес регистрации"), edAddr);
    FPcMain->addTab(tsMain, QStringLiteral("Основные данные"));

    // 2. Contacts and working hours
    auto* tsContacts = new QWidget;
    tsContacts->setObjectName(QStringLiteral("tsContacts"));
    auto* contacts = new QVBoxLayout(tsContacts);
    auto* contactsForm = new QFormLayout;
    edFAddr = AddText("edFAddr", 160);
    contactsForm->addRow(QStringLiteral("Адрес фактический"), edFAddr);
    contacts->addLayout(contactsForm);
    auto* gbDir = new QGroupBox(QStringLiteral("Руководитель"), tsContacts);
    gbDir->setObjectName(QStringLiteral("gbDir"));
    auto* dirForm = new QFormLayout(gbDir);
    edJTLDir = AddText("edJTLDir", 60);
    edFioDir = AddText("edFioDir", 120);
    dirForm->addRow(QStringLiteral("Должность"), edJTLDir);
    dirForm->addRow(QStringLiteral("Ф.И.О."), edFioDir);
    contacts->addWidget(gbDir);
    auto* phonesForm = new QFormLayout;
    edTel = AddText("edTel", 160);
    edFAX = AddText("edFAX", 16);
    edHTTP = AddText("edHTTP", 120);
    edEMail = AddText("edEMail", 80);
    phonesForm->addRow(QStringLiteral("Телефоны"), edTel);
    phonesForm->addRow(QStringLiteral("Факс"), edFAX);
    phonesForm->addRow(QStringLiteral("Сайт"), edHTTP);
    phonesForm->addRow(QStringLiteral("e-mail"), edEMail);
    contacts->addLayout(phonesForm);
    auto* gbHours =
        new QGroupBox(QStringLiteral("Режим работы (пример заполнения: 08:00-17:00)"), tsContacts);
    gbHours->setObjectName(QStringLiteral("gbHours"));
    auto* hours = new QGridLayout(gbHours);
    // Column labels Monday to Sunday; index 0 is Monday.
    const char* const dayLabels[] = {"Пн.", "Вт.", "Ср.", "Чт.", "Пт.", "Сб.", "Вс."};
    for (int day = 0; day < 7; ++day) {
        // Object names are numbered from 1 (edWT1 to edWT7) while the array is 0-based. The limit
        // of 11 fits one range such as 08:00-17:00, which is exactly 11 characters. The qPrintable
        // buffer lives until AddText returns, and setObjectName copies the name.
        edWT[day] = AddText(qPrintable(QStringLiteral("edWT%1").arg(day + 1)), 11);
        hours->addWidget(new QLabel(QString::fromUtf8(dayLabels[day]), gbHours), 0, day);
        hours->addWidget(edWT[day], 1, day);
    }
    // The lunch break takes column 7, right after Sunday, with the same 11-character limit.
    edWTD = AddText("edWTD", 11);
    hours->addWidget(new QLabel(QStringLiteral("Обед"), gbHours), 0, 7);
    hours->addWidget(edWTD, 1, 7);
    contacts->addWidget(gbHours);
    contacts->addStretch(1);
    FPcMain->addTab(tsContacts, QStringLiteral("Контактные данные"));

    // 3. Memberships
    auto* tsSRO = new QWidget;
    tsSRO->setObjectName(QStringLiteral("tsSRO"));
    auto* sro = new QVBoxLayout(tsSRO);
    sro->addWidget(
        new QLabel(QStringLiteral("Информация о членстве в оргнаизациях СРО и других объединениях"), tsSRO));
    // Three identical groups, gbSRO1 to gbSRO3, whose boxes go into slots 0 to 2 of the three
    // arrays.
    for (int i = 0; i < 3; ++i) {
        const int n = i + 1;
        auto* group = new QGroupBox(tsSRO);
        group->setObjectName(QStringLiteral("gbSRO%1").arg(n));
        auto* form = new QFormLayout(group);
        edSROName[i] = AddText(qPrintable(QStringLiteral("edSRO%1Name").arg(n)), 160);
        edSROAddr[i] = AddText(qPrintable(QStringLiteral("edSRO%1Addr").arg(n)), 200);
        edSROHttp[i] = AddText(qPrintable(QStringLiteral("edSRO%1Http").arg(n)), 60);
        form->addRow(QStringLiteral("Наименование организации %1").arg(n), edSROName[i]);
        form->addRow(QStringLiteral("Адрес организации"), edSROAddr[i]);
        form->addRow(QStringLiteral("Сайт"), edSROHttp[i]);
        sro->addWidget(group);
    }
    sro->addStretch(1);
    FPcMain->addTab(tsSRO, QStringLiteral("Членство в других организациях"));

    // 4. Description
    auto* tsAbout = new QWidget;
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
    auto* about = new QVBoxLayout(tsAbout);
    meAbout = new QPlainTextEdit(tsAbout);
    meAbout->setObjectName(QStringLiteral("meAbout"));
    about->addWidget(meAbout);
    FPcMain->addTab(tsAbout, QStringLiteral("Об организации"));
}

// Only the four fields below are mapped, all of them on the first tab; any other field gives
// nullptr.
QWidget* TeOrgForm::FieldControl(TOrgCardField field) const {
    switch (field) {
    case TOrgCardField::Type:
        return cbOType;
    case TOrgCardField::FullName:
        return edFName;
    case TOrgCardField::Name:
        return edName;
    case TOrgCardField::INN:
        return edINN;
    }
    return nullptr;
}

void TeOrgForm::SetData(const TOrgRec& org, TDBActionMode mode) {
    // Keeping the whole record lets fields without a control reach the write unchanged, since
    // ReadControls overwrites only what the card shows.
    FData = org;
    FMode = mode;

    PutText(edFName, org.AOrgFName);
    PutText(edName, org.AOrgName);
    PutText(edINN, org.AOrgINN);
    PutText(edKPP, org.AKPP);
    PutText(edOGRN, org.AOGRN);
    // An invalid date, or one not after NoDate, shows blank; for example, a stored 1900-01-01
    // appears empty and is read back as a null QDateTime.
    edRegDate->setDate(org.ARegDate.isValid() && org.ARegDate.date() > NoDate ? org.ARegDate.date() : NoDate);
    // findData returns -1 for an id that is not in the list, which leaves the combo with no
    // current item.
    cbOType->setCurrentIndex(cbOType->findData(org.AOTypeID));
    PutText(edRegOrg, org.ARegOrg);
    PutText(edAddr, org.AOrgAddr);
    PutText(edFAddr, org.AOrgFAddr);
    PutText(edJTLDir, org.AJTLDir);
    PutText(edFioDir, org.AFioDir);
    PutText(edTel, org.ATel);
    PutText(edFAX, org.AFAX);
    PutText(edHTTP, org.AHTTP);
    PutText(edEMail, org.AEMail);
    const QString* days[] = {&org.AWT1, &org.AWT2, &org.AWT3, &org.AWT4, &org.AWT5, &org.AWT6, &org.AWT7};
    for (int day = 0; day < 7; ++day)
        PutText(edWT[day], *days[day]);
    PutText(edWTD, org.AWTD);
    const QString* names[] = {&org.ASRO1Name, &org.ASRO2Name, &org.ASRO3Name};
    const QString* addrs[] = {&org.ASRO1Addr, &org.ASRO2Addr, &org.ASRO3Addr};
    const QString* https[] = {&org.ASRO1Http, &org.ASRO2Http, &org.ASRO3Http};
    for (int i = 0; i < 3; ++i) {
        PutText(edSROName[i], *names[i]);
        PutText(edSROAddr[i], *addrs[i]);
        PutText(edSROHttp[i], *https[i]);
    }
    meAbout->setPlainText(org.AOrgAbout);

    // A new record gets a fixed caption; otherwise the caption is the short name as stored.
    setWindowTitle(mode == amIns ? QStringLiteral("Новая организация") : org.AOrgName);
    // Full name and INN are locked only for amEdt; amIns and any other mode leave them editable.
    const bool keyEditable = mode != amEdt;
    edFName->setEnabled(keyEditable);
    edINN->setEnabled(keyEditable);
}

void TeOrgForm::ReadControls() {
    TOrgRec& d = FData;
    // With no current item, -1 is stored instead of an id, and AOTypeName takes the combo's empty
    // text.
    d.AOTypeID = cbOType->currentIndex() < 0 ? -1 : cbOType->currentData().toInt();
    d.AOTypeName = cbOType->currentText();
    d.AOrgFName = edFName->text();
    d.AOrgName = edName->text();
    d.AOrgINN = edINN->text();
    d.AKPP = edKPP->text();
    d.AOGRN = edOGRN->text();
    // NoDate in the box stores a null QDateTime; any other date is stored at midnight.
    d.ARegDate = edRegDate->date() == NoDate ? QDateTime() : QDateTime(edRegDate->date(), QTime(0, 0));
    d.ARegOrg = edRegOrg->text();
    d.AOrgAddr = edAddr->text();
    d.AOrgFAddr = edFAddr->text();
    d.AJTLDir = edJTLDir->text();
    d.AFioDir = edFioDir->text();
    d.ATel = edTel->text();
    d.AFAX = edFAX->text();
    d.AHTTP = edHTTP->text();
    d.AEMail = edEMail->text();
    QString* days[] = {&d.AWT1, &d.AWT2, &d.AWT3, &d.AWT4, &d.AWT5, &d.AWT6, &d.AWT7};
    for (int day = 0; day < 7; ++day)
        *days[day] = edWT[day]->text();
    d.AWTD = edWTD->text();
    QString* names[] = {&d.ASRO1Name, &d.ASRO2Name, &d.ASRO3Name};
    QString* addrs[] = {&d.ASRO1Addr, &d.ASRO2Addr, &d.ASRO3Addr};
    QString* https[] = {&d.ASRO1Http, &d.ASRO2Http, &d.ASRO3Http};
    for (int i = 0; i < 3; ++i) {
        *names[i] = edSROName[i]->text();
        *addrs[i] = edSROAddr[i]->text();
        *https[i] = edSROHttp[i]->text();
    }
    d.AOrgAbout = meAbout->toPlainText();
}

void TeOrgForm::actOKExecute() {
    // Controls are read first so that the check and the statement see what was entered.
    ReadControls();
    if (const std::optional<TOrgCardFault> fault = CheckOrgCard(FData, FMode)) {
        // Every control FieldControl can return lives on the first tab, so that tab is brought
        // forward before the message points at the field.
        FPcMain->setCurrentIndex(0);
        MsgErrorAbort(fault->message, FieldControl(fault->field), 0, -10);
    }
    switch (FMode) {
    case amIns:
        ExecSQLScript(OrgInsertSQL(FData));
        break;
    case amEdt:
        ExecSQLScript(OrgUpdateSQL(FData));
        break;
    // Any mode other than amIns or amEdt writes nothing and returns before accept, so the dialog
    // stays open.
    default:
        return;
    }
    accept();
}

void TeOrgForm::FormActivated() {
    // Each activation starts on the first tab, whichever tab was open last time.
    FPcMain->setCurrentIndex(0);
}

bool EditOrg(TOrgRec& org, TDBActionMode mode) {
    // CreateFormOnce supplies the shared form instance, which RunEditor runs in `mode` on `org`.
    return RunEditor(CreateFormOnce<TeOrgForm>(), mode, org);
}
