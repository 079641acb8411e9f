#include "eRedFees.h"

#include "EditorValues.h"
#include "FormOnce.h"
#include "Format.h"
#include "HSDialogs.h"
#include "RunEditor.h"
#include "SQLUtils.h"
#include "VSTDateBox.h"
#include "VSTNumberBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

const QString DateFormat = QStringLiteral("DD.MM.YYYY");

TVSTDateBox* DateBox(const char* name, QWidget* parent) {
    auto* box = new TVSTDateBox(DateFormat, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

TVSTNumberBox* WholeBox(const char* name, double maximum, QWidget* parent) {
    auto* box = new TVSTNumberBox(parent);
    box->setObjectName(QLatin1String(name));
    box->SetDecimals(0);
    box->SetLimits(0, maximum);
    return box;
}

} // namespace

TeRedFeesForm::TeRedFeesForm(QWidget* parent) : TOkCancelForm(parent) {
    setObjectName(QStringLiteral("eRedFeesForm"));
    setWindowTitle(QStringLiteral("Случай снижения платы"));
    auto* form = new QFormLayout(Body());
    FEdRegNum = WholeBox("edRegNum", 2147483647, Body());
    FEdRegDate = DateBox("edRegDate", Body());
    FEdActNum = WholeBox("edActNum", 0, Body());
    FEdActNum->setMaxLength(30);
    FEdActDate = DateBox("edActDate", Body());
    FEdCntDays = WholeBox("edCntDays", 366, Body());
    FEdElimDate = DateBox("edElimDate", Body());
    FEdAAGrID = new QComboBox(Body());
    FEdAAGrID->setObjectName(QStringLiteral("edAAGrID"));
    FEdAAGrID->addItem(QStringLiteral("Собственник"), 1);
    FEdAAGrID->addItem(QStringLiteral("РСО"), 2);
    FEdCauseNote = new QLineEdit(Body());
    FEdCauseNote->setObjectName(QStringLiteral("edCauseNote"));
    FEdCauseNote->setMaxLength(255);
    FEdCauseNote->setMinimumWidth(320);
    form->addRow(QStringLiteral("№ заявления"), FEdRegNum);
    form->addRow(QStringLiteral("Дата заявления"), FEdRegDate);
    form->addRow(QStringLiteral("№ акта"), FEdActNum);
    form->addRow(QStringLiteral("Дата акта"), FEdActDate);
    form->addRow(QStringLiteral("Количество дней отклонения качества услуги"), FEdCntDays);
    form->addRow(QStringLiteral("Дата устранения отклонения качества услуги"), FEdElimDate);
    form->addRow(QStringLiteral("Заявитель"), FEdAAGrID);
    form->addRow(QStringLiteral("Причина недопоставки услуги"), FEdCauseNote);
}

void TeRedFeesForm::SetData(const TRedFeesRec& rec, TDBActionMode mode, const QString& orgINN,
                            const QString& houseGuid) {
    FData = rec;
    FMode = mode;
    FOrgINN = orgINN;
    FHouseGuid = houseGuid;
    FEdRegNum->SetValueText(QString::number(rec.ARegNum));
    FEdRegDate->SetDateTime(rec.ARegDate);
    FEdActNum->SetValueText(rec.AActNum);
    FEdActDate->SetDateTime(rec.AActDate);
    FEdCntDays->SetValueText(QString::number(rec.ACntDays));
    FEdElimDate->SetDateTime(rec.AElimDate);
    const int group = FEdAAGrID->findData(rec.AAGrID);
    FEdAAGrID->setCurrentIndex(group < 0 ? 0 : group);
    FEdCauseNote->setText(rec.ACauseNote);
}

void TeRedFeesForm::FormActivated() {
    if (FMode == amIns) {
        FEdRegNum->setFocus();
        FEdRegNum->selectAll();
    } else {
        FEdCauseNote->setFocus();
        FEdCauseNote->selectAll();
    }
}

void TeRedFeesForm::actOKExecute() {
    TRedFeesRec r = FData;
    r.ARegNum = BoxWholeNumber(FEdRegNum);
    if (r.ARegNum < 1)
        MsgErrorAbort(QStringLiteral("Не введен номер заявления"), FEdRegNum);
    r.ARegDate = BoxDate(FEdRegDate);
    if (r.ARegDate.isNull())
        MsgErrorAbort(QStringLiteral("Не введена дата заявления"), FEdRegDate);
    r.AActNum = FEdActNum->text();
    r.AActDate = BoxDate(FEdActDate);
    r.ACntDays = BoxWholeNumber(FEdCntDays);
    if (r.ACntDays < 1)
        MsgErrorAbort(QStringLiteral("Не указано количество дней"), FEdCntDays);
    r.AElimDate = BoxDate(FEdElimDate);
    r.AAGrID = FEdAAGrID->currentData().toInt();
    r.AAGrName = FEdAAGrID->currentText();
    r.ACauseNote = FEdCauseNote->text();
    if (r.ACauseNote.isEmpty())
        MsgErrorAbort(QStringLiteral("Не указана причина"), FEdCauseNote);
    if (FMode == amIns)
        Insert(r);
    else
        Update(r);
    FData = r;
    accept();
}

void TeRedFeesForm::Insert(TRedFeesRec& r) {
    const QString inn = StrToSQL(FOrgINN);
    // The number offered when the editor opened is taken by the database at the moment of the
    // insert; the act number follows it while it still shows the offered digits.
    const bool offered = r.ARegNum == FData.ARegNum;
    const bool actFollows = offered && r.AActNum == QString::number(FData.ARegNum);
    const QString number = offered ? QStringLiteral("N.num") : IntToSQL(r.ARegNum);
    const QString source =
        offered
            ? Format(QStringLiteral("(SELECT COALESCE(MAX(reg_num), 0) + 1 AS num FROM Reduced_fees WHERE "
                                    "org_UO_inn = %s) N"),
                     {inn})
            : Format(QStringLiteral("(SELECT %d AS num) N WHERE NOT EXISTS (SELECT 1 FROM Reduced_fees WHERE "
                                    "org_UO_inn = %s AND reg_num = %d)"),
                     {r.ARegNum, inn, r.ARegNum});
    const QString sql =
        Format(QStringLiteral(
                   "INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, act_num, act_date, "
                   "count_days, elim_date, agroup_id, serv_id, cause_note)\r\n"
                   "SELECT %s, %s, LAST_INSERT_ID(%s), %s, %s, %s, %d, %s, %d, %d, %s\r\n"
                   "FROM %s"),
               {inn, StrToSQL(FHouseGuid), number, DateToSQL(r.ARegDate.date()),
                actFollows ? QStringLiteral("CAST(N.num AS CHAR)") : StrToSQL(r.AActNum),
                DateToSQL(r.AActDate.date()), r.ACntDays, DateToSQL(r.AElimDate.date()), r.AAGrID, r.AServID,
                StrToSQL(r.ACauseNote), source});
    const qint64 taken = ExecSQLInsert(sql);
    if (taken <= 0)
        MsgErrorAbortFmt(QStringLiteral("Номер заявления %d уже занят"), {r.ARegNum}, FEdRegNum);
    if (taken != r.ARegNum) {
        MsgInfoFmt(QStringLiteral("Номер заявления %d уже занят, случаю присвоен номер %d"),
                   {r.ARegNum, int(taken)});
        r.ARegNum = int(taken);
        if (actFollows)
            r.AActNum = QString::number(taken);
    }
}

void TeRedFeesForm::Update(const TRedFeesRec& r) {
    if (r.ARegNum != FData.ARegNum &&
        GetSQLIntFmt(
            QStringLiteral("SELECT COUNT(*) FROM Reduced_fees WHERE org_UO_inn = %s AND reg_num = %d"),
            {StrToSQL(FOrgINN), r.ARegNum}) > 0)
        MsgErrorAbortFmt(QStringLiteral("Номер заявления %d уже занят"), {r.ARegNum}, FEdRegNum);
    ExecSQLExpectRow(MakeUpdateSQL(
        QStringLiteral("Reduced_fees"),
        Format(QStringLiteral("org_UO_inn = %s and HOUSEGUID = %s and reg_num = %d"),
               {StrToSQL(FOrgINN), StrToSQL(FHouseGuid), FData.ARegNum}),
        {r.ARegNum, r.ARegDate.date(), r.AActNum, r.AActDate.date(), r.ACntDays, r.AElimDate.date(), r.AAGrID,
         r.AServID, r.ACauseNote},
        {QStringLiteral("reg_num"), QStringLiteral("reg_date"), QStringLiteral("act_num"),
         QStringLiteral("act_date"), QStringLiteral("count_days"), QStringLiteral("elim_date"),
         QStringLiteral("agroup_id"), QStringLiteral("serv_id"), QStringLiteral("cause_note")}));
}

bool EditRedFees(TRedFeesRec& rec, TDBActionMode mode, const QString& orgINN, const QString& houseGuid) {
    return RunEditor(CreateFormOnce<TeRedFeesForm>(), mode, rec, orgINN, houseGuid);
}
