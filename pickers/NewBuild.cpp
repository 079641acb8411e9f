/*
 * Dialog that creates a building missing from the register. The town and street come read-only
 * from the record given to SetData, and the user types only the house number. OK passes the number
 * to SaveNewBuild, which checks it, asks for confirmation and inserts. CreateBuild copies the
 * completed record back only on OK.
 */
#include "NewBuild.h"

#include "FormOnce.h"
#include "NewBuildData.h"

#include <QFormLayout>
#include <QLineEdit>

namespace {

// The width of Buildings.addr_build.
const int HouseNumberLength = 20;

} // namespace

TNewBuildForm::TNewBuildForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("NewBuildForm"));
    setWindowTitle(QStringLiteral("Создание дома"));

    auto* form = new QFormLayout(Body());
    FEdTown = new QLineEdit(Body());
    FEdTown->setObjectName(QStringLiteral("edTown"));
    FEdTown->setReadOnly(true);
    FEdTown->setMinimumWidth(320);
    FEdStreet = new QLineEdit(Body());
    FEdStreet->setObjectName(QStringLiteral("edStreet"));
    FEdStreet->setReadOnly(true);
    FEdBuild = new QLineEdit(Body());
    FEdBuild->setObjectName(QStringLiteral("edBuild"));
    // The limit matches the width of the house-number column.
    FEdBuild->setMaxLength(HouseNumberLength);
    form->addRow(QStringLiteral("Населенный пункт"), FEdTown);
    form->addRow(QStringLiteral("Улица"), FEdStreet);
    form->addRow(QStringLiteral("Номер дома"), FEdBuild);
}

void TNewBuildForm::SetData(const TBuildRec& build) {
    FData = build;
    FEdTown->setText(FData.AAddrTown);
    // Type and name are joined without a space: NewBuildOn ends the type with a dot, so "ул" and
    // "Ленина" show as "ул.Ленина".
    FEdStreet->setText(FData.AAddrStrSt + FData.AAddrStrNm);
    // The form is reused, so the previous number is cleared each time.
    FEdBuild->clear();
}

void TNewBuildForm::actOKExecute() {
    if (SaveNewBuild(FData, FEdBuild->text(), FEdBuild))
        accept();
}

bool TNewBuildForm::actOKUpdate() {
    return !FEdBuild->text().trimmed().isEmpty();
}

void TNewBuildForm::FormActivated() {
    FEdBuild->setFocus();
    FEdBuild->selectAll();
}

bool CreateBuild(TBuildRec& build) {
    TNewBuildForm& form = CreateFormOnce<TNewBuildForm>();
    form.SetData(build);
    if (!form.Execute())
        return false;
    build = form.Data();
    return true;
}
