/*
 * Describes the fee-reduction register in three parts. Services() supplies a side tree of service
 * groups 1 and 2 with their services. Desc() lists the cases of one building and year, and each
 * case is shown under the service it names. Editor() inserts or updates a single case. List() ties
 * these together, and its newRecord prefills a case with the organization's next application
 * number and the database's current date. Application numbers are unique per organization across
 * all its buildings and years, so the insert and update paths check against every case of the
 * organization, not only the shown ones. Each descriptor is built once, on first use, and handed
 * out by reference.
 */
#include "RedFeesDesc.h"

#include "DataMod.h"
#include "DateText.h"
#include "Format.h"
#include "InspectorImages.h"
#include "SQLUtils.h"
#include "ShownRows.h"

namespace RedFeesDesc {

namespace {

const auto Refuse = RefuseWhen<TRedFeesRec>;

// The two applicant captions; the editor stores Supplier as applicant group 2 and anything else as
// 1.
const QString Owner = QStringLiteral("Собственник");
const QString Supplier = QStringLiteral("РСО");

// Both groups of services with their services in one statement.
QString ServicesQuery(const TRowsScope&) {
    // The LEFT JOIN keeps a group that has no services as one row with null service columns.
    // Ordering by group, then service, keeps each group's rows together, with the group row read
    // from its first row.
    return QStringLiteral("SELECT\r\n"
                          "SG.sgroup_id,\r\n"
                          "SG.sgroup_name,\r\n"
                          "SV.serv_id,\r\n"
                          "SV.serv_name\r\n"
                          "FROM Serv_groups SG\r\n"
                          "LEFT JOIN Services SV ON (SV.sgroup_id = SG.sgroup_id)\r\n"
                          "WHERE SG.sgroup_id IN(1,2)\r\n"
                          "ORDER BY SG.sgroup_id, SV.serv_id");
}

// Fields are {level, group id, service id, name}; level 0 marks a group node, which the icon and
// expansion rules below depend on.
TServiceRec ReadGroup(const QSqlQuery& q) {
    return {0, q.value(QStringLiteral("sgroup_id")).toInt(), 0,
            q.value(QStringLiteral("sgroup_name")).toString()};
}

// A null serv_id comes from a group without services in the LEFT JOIN, so no service node is added
// under it.
std::optional<TServiceRec> ReadService(const QSqlQuery& q, const TServiceRec& group) {
    if (q.value(QStringLiteral("serv_id")).isNull())
        return std::nullopt;
    return TServiceRec{1, group.ASGrID, q.value(QStringLiteral("serv_id")).toInt(),
                       q.value(QStringLiteral("serv_name")).toString()};
}

// Cases are limited to the organization, the year fragment from ShownRows and the building's guid.
// The two %s placeholders take the INN and then the guid, in that order.
QString CasesQuery(const TRowsScope& scope) {
    return Format(QStringLiteral("SELECT\r\n"
                                 "RF.reg_num,\r\n"
                                 "RF.reg_date,\r\n"
                                 "RF.act_num,\r\n"
                                 "RF.act_date,\r\n"
                                 "RF.count_days,\r\n"
                                 "RF.elim_date,\r\n"
                                 "RF.agroup_id,\r\n"
                                 "AP.agroup_name,\r\n"
                                 "RF.serv_id,\r\n"
                                 "RF.cause_note\r\n"
                                 "FROM Reduced_fees RF\r\n") +
                      ShownRows::FeeCasesJoin() + QStringLiteral("\r\nWHERE RF.org_UO_inn = %s AND ") +
                      ShownRows::FeeCasesOfYear(scope.year) +
                      QStringLiteral(" AND (RF.HOUSEGUID = %s)\r\n"
                                     "ORDER BY RF.act_num DESC"),
                  {StrToSQL(scope.orgInn), StrToSQL(scope.guid)});
}

TRedFeesRec ReadCase(const QSqlQuery& q) {
    TRedFeesRec r;
    r.ARegNum = q.value(QStringLiteral("reg_num")).toInt();
    r.ARegDate = VarToDateDef(q.value(QStringLiteral("reg_date")));
    r.AActNum = q.value(QStringLiteral("act_num")).toString();
    r.AActDate = VarToDateDef(q.value(QStringLiteral("act_date")));
    r.ACntDays = q.value(QStringLiteral("count_days")).toInt();
    r.AElimDate = VarToDateDef(q.value(QStringLiteral("elim_date")));
    r.AAGrID = q.value(QStringLiteral("agroup_id")).toInt();
    r.AAGrName = q.value(QStringLiteral("agroup_name")).toString();
    r.AServID = q.value(QStringLiteral("serv_id")).toInt();
    r.ACauseNote = q.value(QStringLiteral("cause_note")).toString();
    return r;
}

// COALESCE turns "no cases yet" into 0, so the next number for a new organization is 1.
QString HighestRegNumQuery(const QString& orgINN) {
    return Format(QStringLiteral("SELECT COALESCE(MAX(reg_num), 0) FROM Reduced_fees WHERE org_UO_inn = %s"),
                  {StrToSQL(orgINN)});
}

QString NumberTaken(int regNum) {
    return Format(QStringLiteral("Номер заявления %d уже занят"), {regNum});
}

// A kept offered number is recomputed inside the INSERT as the organization's highest plus one, so
// a number saved by someone else in the meantime is skipped. A typed number comes from a one-row
// SELECT that returns nothing if any case of the organization has it. The stored number passes
// through LAST_INSERT_ID, and RunInsert's result is treated as that number. Example: 15 was
// offered, but another user saved 15 first; the insert writes 16, and the user gets a note.
QString InsertCase(const TEditTarget& target, TRedFeesRec& r, const TRedFeesRec& opened) {
    const TRowsScope& scope = target.scope;
    const QString inn = StrToSQL(scope.orgInn);
    // The number offered when the editor opened is taken by the database at the moment of the
    // insert; the act number follows it while it still shows the offered digits.
    const bool offered = r.ARegNum == opened.ARegNum;
    // The act number follows only while it still reads exactly the offered digits: opened with 15
    // and act "15" means the act is written as CAST(N.num) and ends up matching the final number.
    const bool actFollows = offered && r.AActNum == QString::number(opened.ARegNum);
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
               {inn, StrToSQL(scope.guid), number, DateToSQL(r.ARegDate.date()),
                actFollows ? QStringLiteral("CAST(N.num AS CHAR)") : StrToSQL(r.AActNum),
                DateToSQL(r.AActDate.date()), r.ACntDays, DateToSQL(r.AElimDate.date()), r.AAGrID, r.AServID,
                StrToSQL(r.ACauseNote), source});
    const qint64 taken = target.RunInsert(sql);
    // A non-positive result means nothing was inserted, which happens on the typed-number path
    // when the NOT EXISTS check fails.
    if (taken <= 0)
        throw EFieldRefused(QStringLiteral("edRegNum"), NumberTaken(r.ARegNum));
    if (taken == r.ARegNum)
        return {};
    const QString note = Format(QStringLiteral("Номер заявления %d уже занят, случаю присвоен номер %d"),
                                {r.ARegNum, int(taken)});
    // The record is updated so the caller sees the number actually stored, and the act number too
    // when it was following.
    r.ARegNum = int(taken);
    if (actFollows)
        r.AActNum = QString::number(taken);
    return note;
}

QString UpdateCase(const TEditTarget& target, TRedFeesRec& r, const TRedFeesRec& opened) {
    const TRowsScope& scope = target.scope;
    // Uniqueness is checked only when the number changed, and the count covers every building and
    // year of the organization, matching the insert's rule.
    if (r.ARegNum != opened.ARegNum &&
        target.Value(Format(QStringLiteral(
                                "SELECT COUNT(*) FROM Reduced_fees WHERE org_UO_inn = %s AND reg_num = %d"),
                            {StrToSQL(scope.orgInn), r.ARegNum}),
                     ftInteger)
                .toInt() > 0)
        throw EFieldRefused(QStringLiteral("edRegNum"), NumberTaken(r.ARegNum));
    // The row is located by the number it had when opened, so a renumbering rewrites the key of
    // that same row.
    target.Run(
        MakeUpdateSQL(QStringLiteral("Reduced_fees"),
                      Format(QStringLiteral("org_UO_inn = %s and HOUSEGUID = %s and reg_num = %d"),
                             {StrToSQL(scope.orgInn), StrToSQL(scope.guid), opened.ARegNum}),
                      {r.ARegNum, r.ARegDate.date(), r.AActNum, r.AActDate.date(), r.ACntDays,
                       r.AElimDate.date(), r.AAGrID, r.AServID, r.ACauseNote},
                      {QStringLiteral("reg_num"), QStringLiteral("reg_date"), QStringLiteral("act_num"),
                       QStringLiteral("act_date"), QStringLiteral("count_days"), QStringLiteral("elim_date"),
                       QStringLiteral("agroup_id"), QStringLiteral("serv_id"), QStringLiteral("cause_note")}),
        true);
    return {};
}

} // namespace

const TRegisterDesc<TServiceRec>& Services() {
    static const TRegisterDesc<TServiceRec> desc = [] {
        TRegisterDesc<TServiceRec> d;
        d.id = TRegisterId::FeeReductions;
        d.gridName = QStringLiteral("VST2");
        d.columns = {{.caption = QStringLiteral("Услуга"), .width = 271, .shown = [](const TServiceRec& s) {
                          return s.AServName;
                      }}};
        // Group rows (level 0) and service rows get different inspector images.
        d.icon = [](const TServiceRec& s, int) { return InspectorImage(s.ALevel == 0 ? 3 : 0); };
        d.load = ServicesQuery;
        d.record = ReadGroup;
        d.groupColumn = QStringLiteral("sgroup_id");
        d.detail = ReadService;
        // The groups stay expanded.
        d.expanded = [](const TServiceRec& s, bool) { return s.ALevel == 0; };
        return d;
    }();
    return desc;
}

const TRegisterDesc<TRedFeesRec>& Desc() {
    static const TRegisterDesc<TRedFeesRec> desc = [] {
        TRegisterDesc<TRedFeesRec> d;
        d.id = TRegisterId::FeeReductions;
        d.formName = QStringLiteral("dBuildRedFeesForm");
        d.caption = QStringLiteral("Случаи снижения платы");
        d.scope = TRegisterScope::BuildingYear;
        d.columns = {
            {.caption = QStringLiteral("№ заявления"),
             .width = 80,
             .alignment = Qt::AlignRight,
             .fixed = true,
             .shown = [](const TRedFeesRec& r) { return QString::number(r.ARegNum); }},
            {.caption = QStringLiteral("Дата заявления"),
             .width = 90,
             .alignment = Qt::AlignCenter,
             .shown = [](const TRedFeesRec& r) { return DayText(r.ARegDate); }},
            {.caption = QStringLiteral("№ акта"),
             .width = 80,
             .alignment = Qt::AlignRight,
             .shown = [](const TRedFeesRec& r) { return r.AActNum; }},
            {.caption = QStringLiteral("Дата акта"),
             .width = 90,
             .alignment = Qt::AlignCenter,
             .shown = [](const TRedFeesRec& r) { return DayText(r.AActDate); }},
            {.caption = QStringLiteral("Количество дней отклонения качества услуги"),
             .width = 80,
             .alignment = Qt::AlignRight,
             .shown = [](const TRedFeesRec& r) { return QString::number(r.ACntDays); }},
            {.caption = QStringLiteral("Дата устранения"),
             .width = 90,
             .alignment = Qt::AlignCenter,
             .shown = [](const TRedFeesRec& r) { return DayText(r.AElimDate); }},
            {.caption = QStringLiteral("Заявитель"),
             .width = 90,
             .shown = [](const TRedFeesRec& r) { return r.AAGrName; }},
            {.caption = QStringLiteral("Причина недопоставки услуги"),
             .width = 200,
             .shown = [](const TRedFeesRec& r) { return r.ACauseNote; }},
        };
        d.gridLines = true;
        d.rowHeight = 20;
        d.load = CasesQuery;
        d.record = ReadCase;
        // The application number serves as the row key because it is unique within the
        // organization, which is wider than this building and year.
        d.key = [](const TRedFeesRec& r) { return QString::number(r.ARegNum); };
        d.deleteQuestion = [](const TRedFeesRec& r) {
            return Format(QStringLiteral("Удалить запись № %d"), {r.ARegNum});
        };
        // By the case's key: a case whose date was moved to another year is still deleted.
        d.deleteSQL = [](const TRedFeesRec& r, const TRowsScope& s) {
            return Format(
                QStringLiteral(
                    "DELETE FROM Reduced_fees WHERE HOUSEGUID = %s AND org_UO_inn = %s AND reg_num = %d"),
                {StrToSQL(s.guid), StrToSQL(s.orgInn), r.ARegNum});
        };
        return d;
    }();
    return desc;
}

const TEditorDesc<TRedFeesRec>& Editor() {
    static const TEditorDesc<TRedFeesRec> desc = [] {
        TEditorDesc<TRedFeesRec> d;
        d.formName = QStringLiteral("eRedFeesForm");
        d.caption = QStringLiteral("Случай снижения платы");
        // The application number's maximum is the largest int, so any accepted value fits ARegNum;
        // days of deviation are capped at 366, the length of a leap year.
        d.fields = {
            WholeNumberField<TRedFeesRec>({.name = QStringLiteral("edRegNum"),
                                           .caption = QStringLiteral("№ заявления"),
                                           .maximum = 2147483647},
                                          &TRedFeesRec::ARegNum, QStringLiteral("Не введен номер заявления")),
            DateField<TRedFeesRec>(
                {.name = QStringLiteral("edRegDate"), .caption = QStringLiteral("Дата заявления")},
                &TRedFeesRec::ARegDate, QStringLiteral("Не введена дата заявления")),
            // The act number is kept as typed.
            TextField<TRedFeesRec>({.name = QStringLiteral("edActNum"),
                                    .caption = QStringLiteral("№ акта"),
                                    .kind = TFieldKind::WholeNumber,
                                    .maxLength = 30},
                                   &TRedFeesRec::AActNum),
            DateField<TRedFeesRec>(
                {.name = QStringLiteral("edActDate"), .caption = QStringLiteral("Дата акта")},
                &TRedFeesRec::AActDate),
            WholeNumberField<TRedFeesRec>(
                {.name = QStringLiteral("edCntDays"),
                 .caption = QStringLiteral("Количество дней отклонения качества услуги"),
                 .maximum = 366},
                &TRedFeesRec::ACntDays, QStringLiteral("Не указано количество дней")),
            DateField<TRedFeesRec>({.name = QStringLiteral("edElimDate"),
                                    .caption = QStringLiteral("Дата устранения отклонения качества услуги")},
                                   &TRedFeesRec::AElimDate),
            {{.name = QStringLiteral("edAAGrID"),
              .caption = QStringLiteral("Заявитель"),
              .kind = TFieldKind::Choice,
              .items = {Owner, Supplier}},
             [](const TRedFeesRec& r) { return r.AAGrID == 2 ? Supplier : Owner; },
             [](TRedFeesRec& r, const QString& text) {
                 // The caption is stored as well as the id, because the grid's applicant column
                 // shows AAGrName.
                 r.AAGrID = text == Supplier ? 2 : 1;
                 r.AAGrName = text;
             }},
            TextField<TRedFeesRec>({.name = QStringLiteral("edCauseNote"),
                                    .caption = QStringLiteral("Причина недопоставки услуги"),
                                    .maxLength = 255,
                                    .minimumWidth = 320},
                                   &TRedFeesRec::ACauseNote, QStringLiteral("Не указана причина")),
        };
        d.insertFocus = QStringLiteral("edRegNum");
        d.editFocus = QStringLiteral("edCauseNote");
        d.insert = InsertCase;
        d.update = UpdateCase;
        return d;
    }();
    return desc;
}

// This overload reads through the caller's connection, which newRecord uses with the editor
// target's connection; the other overload reads through the program's own connection.
int NextRegNum(TDM& connection, const QString& orgINN) {
    return GetSQLValue(connection, HighestRegNumQuery(orgINN), ftInteger).toInt() + 1;
}

int NextRegNum(const QString& orgINN) {
    return GetSQLInt(HighestRegNumQuery(orgINN)) + 1;
}

const TListDesc<TRedFeesRec, TServiceRec>& List() {
    static const TListDesc<TRedFeesRec, TServiceRec> list = [] {
        TListDesc<TRedFeesRec, TServiceRec> l;
        l.rows = &Desc();
        l.insertCommand = "actRefFeesIns";
        l.editCommand = "actRedFeesEdt";
        l.deleteCommand = "actRedFeesDel";
        l.editOnDoubleClick = true;
        // The number offered here is only a proposal: InsertCase recomputes it at insert time when
        // it is left unchanged. The act number is prefilled with the same digits, which is what
        // lets InsertCase keep the two in step. The date comes from the database server's CURDATE,
        // not the client clock, and a new case made with no service selected gets service id 0.
        l.newRecord = [](const TEditTarget& target, const TServiceRec* service) {
            TRedFeesRec r;
            r.ARegNum = NextRegNum(*target.connection, target.scope.orgInn);
            r.ARegDate = target.Value(QStringLiteral("SELECT CURDATE()"), ftDateTime).toDateTime();
            r.AActNum = QString::number(r.ARegNum);
            r.AActDate = r.ARegDate;
            r.AElimDate = r.ARegDate;
            r.ACntDays = 1;
            r.AServID = service ? service->AServID : 0;
            r.AAGrID = 1;
            r.AAGrName = Owner;
            return r;
        };
        l.newRowsFirst = true;
        l.sections = &Services();
        l.sectionsWidth = 271;
        l.labelName = QStringLiteral("lbRFServ");
        l.labelBold = true;
        // Only services (level 1) label the list and hold cases; a case shows under the section
        // whose service id equals its own.
        l.sectionLabel = [](const TServiceRec& s) { return s.ALevel == 1 ? s.AServName : QString(); };
        l.holdsRows = [](const TServiceRec& s) { return s.ALevel == 1; };
        l.inSection = [](const TRedFeesRec& r, const TServiceRec& s) { return r.AServID == s.AServID; };
        return l;
    }();
    return list;
}

} // namespace RedFeesDesc
