// "Готовность раскрытия" against a small fixture: an organization of its own with three buildings of
// the demo data, A disclosing everything, B part of it and C nothing, for 2024 (a past year: all
// twelve months are due). Every count is checked against what the fixture stored; the window is
// checked for its rows, colours, filter, sort and the register a double click opens.
#include "BadWorkRec.h"
#include "Format.h"
#include "MessageSeam.h"
#include "PlanWorkRec.h"
#include "RateRec.h"
#include "Readiness.h"
#include "RegisterHarness.h"
#include "ServOrgRec.h"
#include "SqlMonitor.h"
#include "dBadWorks.h"
#include "dBuildOrgs.h"
#include "dBuildPWorks.h"
#include "dBuildRates.h"
#include "dBuildRedFees.h"
#include "dDelBuilds.h"
#include "dPurRes.h"
#include "dReadiness.h"

#include <QCheckBox>
#include <QLocale>

namespace {

// Tests LoadReadiness, ReadinessCell, ReadinessTotals, OrgReadinessRows and the TdReadinessForm
// window. initTestCase opens a database with demo content, takes the three lowest HOUSEGUIDs and
// counts the reference rows (functions, services, document groups), then Fixture rewrites those
// buildings' data so that every column has a known answer. Each slot loads readiness again from
// the database, and slots that add rows (notes, a tariff) delete them again before later slots
// run. The last slot compares counts with the register windows of the demo organization instead.
constexpr int Year = 2024;
// A fixed "today" in December 2026 keeps the due months off the real clock: every month of 2024 is
// due, and of 2026 only the eleven before December.
const QDate Today(2026, 12, 13);

// The passport fields a user may leave empty (yes/no fields and fields that may not be empty always
// hold an answer), each with a value for the complete building.
const std::pair<const char*, const char*> PassportValues[] = {
    {"POSTALCODE", "'123456'"},
    {"cadastral_num", "'77:01:1'"},
    {"emergency_date", "'2020-01-01'"},
    {"series_name", "'II-57'"},
    {"build_year", "1965"},
    {"commission_date", "'1965-05-01'"},
    {"wmat_id", "1"},
    {"ftype_id", "1"},
    {"rtype_id", "1"},
    {"wear_percent", "30"},
    {"last_overhaul_year", "2010"},
    {"floors_max", "9"},
    {"floors_min", "9"},
    {"entrances", "4"},
    {"flats_count", "144"},
    {"nonres_count", "2"},
    {"residents_count", "300"},
    {"elevators_count", "4"},
    {"total_area", "8000"},
    {"living_area", "6500"},
    {"nonliving_area", "300"},
    {"common_area", "1200"},
    {"land_area", "5000"},
    {"htype_id", "1"},
    {"eclass_id", "1"},
    {"manage_contract", "'Д-1'"},
    {"manage_start_date", "'2015-01-01'"},
    {"build_note", "'Примечание'"},
};
// 28 entries; the passport percentages and totals asserted below are computed from this count, so
// a field added here moves them along with it.
constexpr int PassportFieldCount = int(std::size(PassportValues));

// Turns text into an SQL literal via StrToSQL; the %s placeholders in the statements below carry
// no quotes of their own, so every string value passes through here first.
QString Q(const QString& text) {
    return StrToSQL(text);
}

} // namespace

class TestReadiness : public QObject {
    Q_OBJECT
private:
    // Owned for the whole run: created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestDb> db;
    // INN of the organization Fixture creates; LoadReadiness and the window session use it, and
    // oneStatementPerRegister repeats it as a literal to leave it out.
    const QString inn = QStringLiteral("0123456789");
    // HOUSEGUIDs in ascending order, the three lowest of the demo buildings.
    QString a, b, c; // complete, partly, empty
    // Sizes of the reference sets that make the "N из M" totals, read before Fixture changes
    // anything.
    int functions = 0, services = 0, buildGroups = 0, orgGroups = 0;

    int Int(const QString& sql) { return GetSQLInt(sql); }
    // Finds a building's row by HOUSEGUID with a linear scan; the reference points into r.builds,
    // so r must outlive it.
    const TBuildReadiness& Of(const TReadiness& r, const QString& guid) {
        for (const TBuildReadiness& x : r.builds) {
            if (x.build.AHOUSEGUID == guid)
                return x;
        }
        // A missing building yields this default record, so the checks fail on its values rather
        // than on an invalid reference.
        static const TBuildReadiness none;
        return none;
    }

    // Called once from initTestCase; every later slot relies on the rows it writes.
    void Fixture();

private slots:
    void initTestCase();
    void cleanupTestCase() { db.reset(); }
    void countsOfEachColumn();
    void organizationBlock();
    void notesCountAsDisclosed();
    void oneStatementPerRegister();
    void windowShowsFiltersSortsAndOpens();
    void countsAreWhatTheRegisterWindowsShow();
};

void TestReadiness::initTestCase() {
    db = std::make_unique<TestDb>(TestDb::Content::Demo);
    // Ordering by HOUSEGUID makes the choice of A, B and C the same on every run.
    QSqlQuery q = db->dm().query("SELECT HOUSEGUID FROM Buildings ORDER BY HOUSEGUID LIMIT 3");
    QStringList guids;
    while (q.next())
        guids << q.value(0).toString();
    // Fewer than three demo buildings stops the whole run here, before guids is indexed.
    QCOMPARE(guids.size(), 3);
    a = guids[0];
    b = guids[1];
    c = guids[2];
    // The same four filters are used by Fixture to fill A, so A's done counts must equal these
    // totals.
    functions = Int("SELECT COUNT(*) FROM Serv_functions WHERE function_level = 2");
    services = Int("SELECT COUNT(*) FROM Facilities WHERE facility_type = 1 AND facility_level > 0");
    buildGroups = Int("SELECT COUNT(*) FROM Doc_groups WHERE dgroup_type = 1 AND dgroup_level > 0");
    orgGroups = Int("SELECT COUNT(*) FROM Doc_groups WHERE dgroup_type = 2 AND dgroup_level > 0");
    // Each set needs more than one row; with one, B's "one of them" would equal A's "all of them"
    // and Partly could not be told from Complete.
    QVERIFY(functions > 1 && services > 1 && buildGroups > 1 && orgGroups > 1);
    // Fixture runs after the counts so that none of its inserts are counted.
    Fixture();
}

void TestReadiness::Fixture() {
    const QString org = Q(inn);
    // The card leaves http NULL and email empty; organizationBlock expects exactly these two among
    // the unfilled fields.
    ExecSQLFmt(
        "INSERT INTO Organizations (org_inn, otype_id, org_name, org_full_name, address, address_fact, "
        "org_KPP, "
        "OGRN, reg_organ, reg_date, FIO_director, JTL_director, telephones, http, email, work_tyme_1) VALUES "
        "(%s, 1, 'УК Проба', 'ООО УК Проба', 'Адрес', 'Адрес', '770101001', '1027700000000', 'ИФНС', "
        "'2010-01-01', 'Иванов И.И.', 'Директор', '123-45-67', NULL, '', '08:00-17:00')",
        {org});
    // Puts A, B and C under the new organization; LoadReadiness picks buildings by this column,
    // hence three rows later.
    ExecSQLFmt("UPDATE Buildings SET org_UO_inn = %s WHERE HOUSEGUID IN (%s, %s, %s)",
               {org, Q(a), Q(b), Q(c)});
    // The service organization and the supplier the fixture names: the windows list what has a card.
    QVERIFY(db->exec("INSERT IGNORE INTO Organizations (org_inn, otype_id, org_name) VALUES "
                     "('7701000001', 1, 'Подрядчик Проба'), ('7701000003', 1, 'Поставщик Проба')"));
    // Two lists built from the same table: every optional field NULL for B and C, every one set
    // for A.
    QStringList empty, full;
    for (const auto& [column, value] : PassportValues) {
        empty << QString::fromLatin1(column) + QStringLiteral(" = NULL");
        full << QString::fromLatin1(column) + QStringLiteral(" = ") + QString::fromUtf8(value);
    }
    ExecSQLFmt("UPDATE Buildings SET " + empty.join(", ") + " WHERE HOUSEGUID IN (%s, %s)", {Q(b), Q(c)});
    ExecSQLFmt("UPDATE Buildings SET " + full.join(", ") + " WHERE HOUSEGUID = %s", {Q(a)});
    // B gets two fields back, so its passport is 2 of 28 and its hint still names the postal code.
    ExecSQLFmt("UPDATE Buildings SET cadastral_num = '77:01:2', build_year = 1970 WHERE HOUSEGUID = %s",
               {Q(b)});
    // Blank text is not a value.
    ExecSQLFmt("UPDATE Buildings SET series_name = '  ' WHERE HOUSEGUID = %s", {Q(c)});

    // Service organizations: every function for A, one for B.
    ExecSQLFmt("DELETE FROM Serv_PD WHERE HOUSEGUID IN (%s, %s, %s)", {Q(a), Q(b), Q(c)});
    // One row per level-2 function for A, all with the contractor carded above.
    ExecSQLFmt(
        "INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) SELECT %s, function_id, '7701000001' FROM "
        "Serv_functions WHERE function_level = 2",
        {Q(a)});
    // MIN makes this an aggregate SELECT, so exactly one row goes in for B whatever the number of
    // functions.
    ExecSQLFmt(
        "INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) SELECT %s, MIN(function_id), '7701000001' "
        "FROM Serv_functions WHERE function_level = 2",
        {Q(b)});

    // Tariffs: every service for A, one for B; a zero tariff is none.
    ExecSQLFmt(
        "INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) SELECT %s, %s, facility_id, 12.5 FROM "
        "Facilities WHERE facility_type = 1 AND facility_level > 0",
        {org, Q(a)});
    // Again a single row: B has a tariff only for the lowest facility_id.
    ExecSQLFmt(
        "INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) SELECT %s, %s, MIN(facility_id), 3 FROM "
        "Facilities WHERE facility_type = 1 AND facility_level > 0",
        {org, Q(b)});
    // C's only tariff row has R1 = 0, expected to count as no tariff; MAX keeps it apart from the
    // MIN row that windowShowsFiltersSortsAndOpens adds for C.
    ExecSQLFmt(
        "INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) SELECT %s, %s, MAX(facility_id), 0 FROM "
        "Facilities WHERE facility_type = 1 AND facility_level > 0",
        {org, Q(c)});

    // Plan: two works for A (15 units, one more "as needed"), one for B, another year's for C.
    ExecSQLFmt(
        "INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES "
        "(%d, %s, %s, 1, 2, 10), (%d, %s, %s, 2, 1, 5), (%d, %s, %s, 3, 1, -1), (%d, %s, %s, 1, 1, 4), "
        "(%d, %s, %s, 1, 1, 4)",
        {Year, org, Q(a), Year, org, Q(a), Year, org, Q(a), Year, org, Q(b), Year - 1, org, Q(c)});

    // Completion: A every month (12 units of the first volume), B the first three months; C's only
    // works are of a contractor removed from its completion.
    QStringList months;
    // Builds FV1_01 to FV1_12; arg(m, 2, 10, '0') pads 5 to "05" so the names match the month
    // columns.
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("FV1_%1").arg(m, 2, 10, QLatin1Char('0'));
    // A's row marks one unit of the first volume in each month; the 80% asserted later equals
    // these 12 units over A's planned volume of 15.
    ExecSQLFmt("INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, " +
                   months.join(", ") + ") VALUES (%d, %s, %s, %s, 1, 1,1,1,1,1,1,1,1,1,1,1,1)",
               {Year, org, org, Q(a)});
    // B's three marks sit in three different columns, one in each of January to March, and all
    // three months count as done; its 25% equals the single FV1 unit over its planned volume of 4.
    ExecSQLFmt(
        "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FV1_01, FV2_02, FS_03) "
        "VALUES (%d, %s, %s, %s, 1, 1, 1, 1)",
        {Year, org, org, Q(b)});
    // C's work is by contractor 7701000002, which has no card; the next statement marks that
    // contractor deleted for C, and C's done months stay 0.
    ExecSQLFmt("INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FV1_05) VALUES "
               "(%d, %s, '7701000002', %s, 1, 7)",
               {Year, org, Q(c)});
    ExecSQLFmt("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn, deleted) VALUES (%d, %s, %s, "
               "'7701000002', 1)",
               {Year, org, Q(c)});

    // Documents: one per group of buildings for A, one group for B (twice), last year's for C.
    QSqlQuery groups =
        db->dm().query("SELECT dgroup_id FROM Doc_groups WHERE dgroup_type = 1 AND dgroup_level > 0");
    // Numbers the generated document guids 1, 2, … in the last 12 digits; the fixed guids ending
    // in 900 to 902 stay clear of them while there are fewer than 900 groups.
    int n = 0;
    while (groups.next()) {
        const QString guid = QStringLiteral("00000000-0000-4000-8000-%1").arg(++n, 12, 10, QLatin1Char('0'));
        ExecSQLFmt(
            "INSERT INTO Documents (doc_guid, year, org_inn, dgroup_id, file_name) VALUES (%s, %d, %s, %d, "
            "'акт')",
            {Q(guid), Year, org, groups.value(0).toInt()});
        ExecSQLFmt("INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES (%s, %s)", {Q(a), Q(guid)});
        // Only the first group's document is also linked to B, giving B one group of documents.
        if (n == 1)
            ExecSQLFmt("INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES (%s, %s)", {Q(b), Q(guid)});
    }
    // A second document in the same group as document 1, linked to B, so two documents of one
    // group must still count once.
    ExecSQLFmt(
        "INSERT INTO Documents (doc_guid, year, org_inn, dgroup_id, file_name) SELECT "
        "'00000000-0000-4000-8000-000000000902', %d, %s, dgroup_id, 'акт 2' FROM Documents WHERE doc_guid = "
        "'00000000-0000-4000-8000-000000000001'",
        {Year, org});
    ExecSQLFmt(
        "INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES (%s, '00000000-0000-4000-8000-000000000902')",
        {Q(b)});
    // Dated the year before, in the lowest group and linked to C: a document outside the year must
    // not count.
    ExecSQLFmt("INSERT INTO Documents (doc_guid, year, org_inn, dgroup_id, file_name) SELECT "
               "'00000000-0000-4000-8000-000000000900', %d, %s, MIN(dgroup_id), 'old' FROM Doc_groups WHERE "
               "dgroup_type = 1 AND dgroup_level > 0",
               {Year - 1, org});
    ExecSQLFmt(
        "INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES (%s, '00000000-0000-4000-8000-000000000900')",
        {Q(c)});

    // Fee reductions: a case for A and for B in the year, one for C the year before.
    ExecSQLFmt("INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, serv_id) VALUES "
               "(%s, %s, 1, '2024-03-01', 1), (%s, %s, 2, '2024-04-01', 1), (%s, %s, 3, '2023-04-01', 1)",
               {org, Q(a), org, Q(b), org, Q(c)});

    // The organization: one document group of the year, purchases of the year, no photos, no findings.
    ExecSQLFmt(
        "INSERT INTO Documents (doc_guid, year, org_inn, dgroup_id, file_name) SELECT "
        "'00000000-0000-4000-8000-000000000901', %d, %s, MIN(dgroup_id), 'отчет' FROM Doc_groups WHERE "
        "dgroup_type = 2 AND dgroup_level > 0",
        {Year, org});
    // The first purchase runs from July 2023 to June 2024 and overlaps 2024; the second ends in
    // 2022 and is expected not to count.
    ExecSQLFmt("INSERT INTO Pur_resources (cres_id, org_UO_inn, org_SP_inn, bdate, edate) VALUES (1, %s, "
               "'7701000003', '2023-07-01', '2024-06-30'), (1, %s, '7701000003', '2022-01-01', '2022-12-31')",
               {org, org});
}

void TestReadiness::countsOfEachColumn() {
    // The months due are passed as 12 throughout, the value ElapsedMonths gives for 2024 on Today.
    const TReadiness r = LoadReadiness(inn, Year, Today);
    QCOMPARE(int(r.builds.size()), 3);
    const TBuildReadiness& A = Of(r, a);
    const TBuildReadiness& B = Of(r, b);
    const TBuildReadiness& C = Of(r, c);
    const TOrgReadiness& o = r.org;
    auto state = [&](const TBuildReadiness& x, TReadyColumn column) {
        return ReadinessCell(x, o, 12, column).state;
    };
    auto text = [&](const TBuildReadiness& x, TReadyColumn column) {
        return ReadinessCell(x, o, 12, column).text;
    };
    using S = TReadyState;
    using C_ = TReadyColumn;

    // Passport: the share of the fields that may be left empty.
    QCOMPARE(A.passport.done, PassportFieldCount);
    QCOMPARE(A.passport.total, PassportFieldCount);
    QCOMPARE(B.passport.done, 2);
    QCOMPARE(C.passport.done, 0);
    // 2 * 100 / 28 truncates to 7 in integer division, so B's cell reads "7%".
    QCOMPARE(text(B, C_::Passport), Format("%d%%", {2 * 100 / PassportFieldCount}));
    QCOMPARE(text(A, C_::Passport), QStringLiteral("100%"));
    // The hint names the still-empty fields by caption: the postal code is there, the two fields
    // restored for B are not.
    const QString hintB = ReadinessCell(B, o, 12, C_::Passport).hint;
    QVERIFY2(hintB.contains("Почтовый индекс") && !hintB.contains("Кадастровый номер") &&
                 !hintB.contains("Год постройки"),
             qPrintable(hintB));
    // A building with every field filled gets no hint at all.
    QVERIFY(ReadinessCell(A, o, 12, C_::Passport).hint.isEmpty());

    QCOMPARE(A.orgs.done, functions);
    QCOMPARE(B.orgs.done, 1);
    QCOMPARE(C.orgs.done, 0);
    QCOMPARE(text(B, C_::Orgs), Format("1 из %d", {functions}));
    // The hint counts the functions still without an organization: all but the one B has.
    QCOMPARE(ReadinessCell(B, o, 12, C_::Orgs).hint, Format("Функций без организации: %d", {functions - 1}));

    QCOMPARE(A.tariffs.done, services);
    QCOMPARE(B.tariffs.done, 1);
    QCOMPARE(C.tariffs.done, 0); // a zero tariff is none

    // All three of A's rows count as works, the PV -1 row included; only the volume leaves it out
    // (10 + 5 = 15).
    QCOMPARE(A.plannedWorks, 3);
    QCOMPARE(A.plannedVolume, 15.0); // "as needed" left out
    QCOMPARE(B.plannedWorks, 1);
    QCOMPARE(C.plannedWorks, 0); // last year's plan

    // With 12 months due, done months are out of 12 for each building.
    QCOMPARE(A.months.done, 12);
    QCOMPARE(B.months.done, 3);
    QCOMPARE(C.months.done, 0); // the removed contractor's works do not count
    QCOMPARE(text(A, C_::Completion), QStringLiteral("12 из 12 мес., 80%"));
    QCOMPARE(text(B, C_::Completion), QStringLiteral("3 из 12 мес., 25%"));

    QCOMPARE(A.docs.done, buildGroups);
    QCOMPARE(B.docs.done, 1); // two documents of one group
    QCOMPARE(C.docs.done, 0); // last year's

    QCOMPARE(A.feeCases, 1);
    QCOMPARE(C.feeCases, 0);

    // Each building has a single state across the five columns it has filled fully, partly or not
    // at all.
    const std::pair<const TBuildReadiness*, S> expected[] = {
        {&A, S::Complete}, {&B, S::Partly}, {&C, S::Empty}};
    for (const auto& [x, s] : expected) {
        for (C_ column : {C_::Passport, C_::Orgs, C_::Tariffs, C_::Completion, C_::Docs})
            QCOMPARE(int(state(*x, column)), int(s));
    }
    // Plan is checked apart: one plan row already makes B's cell Complete.
    QCOMPARE(int(state(B, C_::Plan)), int(S::Complete));
    QCOMPARE(int(state(C, C_::Plan)), int(S::Empty));
    QCOMPARE(int(state(C, C_::Fees)), int(S::Empty));

    // Months not due: none of a future year, the past ones of the current year.
    QCOMPARE(ElapsedMonths(2027, Today), 0);
    // December is not over on the 13th, so 11 months of 2026 are due.
    QCOMPARE(ElapsedMonths(2026, Today), 11);
    // With no month due, even C's empty completion is NotDue rather than Empty.
    QCOMPARE(int(ReadinessCell(C, o, 0, C_::Completion).state), int(S::NotDue));
    // On 10 April 2024 only January to March are due, and B's three months fill them all.
    const TReadiness now = LoadReadiness(inn, Year, QDate(Year, 4, 10));
    QCOMPARE(Of(now, b).months.done, 3);
    QCOMPARE(Of(now, b).months.total, 3);
    QCOMPARE(int(ReadinessCell(Of(now, b), now.org, 3, C_::Completion).state), int(S::Complete));

    // The totals row sums the buildings.
    const TBuildReadiness t = ReadinessTotals(r.builds);
    // Sums per building: 28 + 2 + 0 fields of 3 × 28, and months 12 + 3 + 0 of 3 × 12.
    QCOMPARE(t.passport.done, PassportFieldCount + 2);
    QCOMPARE(t.passport.total, 3 * PassportFieldCount);
    QCOMPARE(t.orgs.done, functions + 1);
    QCOMPARE(t.months.done, 15);
    QCOMPARE(t.months.total, 36);
    QCOMPARE(t.feeCases, 2);
    // Documents are only partly there across the three buildings, so the totals cell is Partly.
    QCOMPARE(int(ReadinessCell(t, o, 12, C_::Docs).state), int(S::Partly));
}

void TestReadiness::organizationBlock() {
    const TReadiness r = LoadReadiness(inn, Year, Today);
    const TOrgReadiness& o = r.org;
    // Of the card's 14 fields, only http (NULL) and email ('') were left unfilled by Fixture's
    // INSERT.
    QCOMPARE(o.card.total, 14);
    QCOMPARE(o.card.done, 12); // the site missing, the e-mail blank
    QCOMPARE(o.cardEmpty, QStringList({"Сайт", "e-mail"}));
    QCOMPARE(o.docs.done, 1);
    QCOMPARE(o.docs.total, orgGroups);
    QCOMPARE(o.photos, 0);
    QCOMPARE(o.purchases, 1); // the one of 2022 is not of the year
    QCOMPARE(o.findings, 0);
    // Five rows in a fixed order; index 1 is not checked here, indices 2 to 4 are photos,
    // purchases and findings.
    const std::vector<TOrgReadyRow> rows = OrgReadinessRows(o);
    QCOMPARE(int(rows.size()), 5);
    QCOMPARE(rows[0].cell.text, QStringLiteral("12 из 14 полей"));
    QCOMPARE(int(rows[0].cell.state), int(TReadyState::Partly));
    QVERIFY(rows[0].cell.hint.contains("Сайт"));
    QCOMPARE(int(rows[2].cell.state), int(TReadyState::Empty));    // photos
    QCOMPARE(int(rows[3].cell.state), int(TReadyState::Complete)); // purchases
    QCOMPARE(int(rows[4].cell.state), int(TReadyState::Empty));    // findings
}

void TestReadiness::notesCountAsDisclosed() {
    // A yearly note discloses that there was nothing to report; a blank one does not.
    const QString org = Q(inn);
    // rep_id 1 is blank, 2 and 3 have text; the checks below tie 1 to fees, 2 to terminated
    // contracts and 3 to findings.
    ExecSQLFmt(
        "INSERT INTO Rep_notes (year, org_inn, rep_id, rep_text) VALUES (%d, %s, 1, '   '), (%d, %s, 2, "
        "'Договоры не расторгались'), (%d, %s, 3, 'Фактов не выявлено')",
        {Year, org, Year, org, Year, org});
    const TReadiness r = LoadReadiness(inn, Year, Today);
    // The notes go right after loading, before any check can return early, so the later slots see
    // none.
    ExecSQLFmt("DELETE FROM Rep_notes WHERE org_inn = %s", {org});
    const TBuildReadiness& C = Of(r, c);
    QVERIFY(!r.org.feeNote);
    QVERIFY(r.org.delNote);
    QVERIFY(r.org.findingsNote);
    // The blank note leaves C's fee cell Empty.
    QCOMPARE(int(ReadinessCell(C, r.org, 12, TReadyColumn::Fees).state), int(TReadyState::Empty));
    const TReadyCell del = ReadinessCell(C, r.org, 12, TReadyColumn::DelBuilds);
    QCOMPARE(del.text, QStringLiteral("примечание"));
    QCOMPARE(int(del.state), int(TReadyState::Complete));
    // The findings row, empty in organizationBlock, is Complete once the note is there.
    QCOMPARE(int(OrgReadinessRows(r.org)[4].cell.state), int(TReadyState::Complete));
}

void TestReadiness::oneStatementPerRegister() {
    // The same statements for three buildings as for any number: never one per building.
    const int before = db->dm().monitor().sectionCount();
    LoadReadiness(inn, Year, Today);
    const int three = db->dm().monitor().sectionCount() - before;
    // Ten is the upper bound allowed for one load.
    QVERIFY2(three <= 10, qPrintable(QString::number(three)));
    // Picks the other organization with the most buildings; the literal is the test organization's
    // INN.
    const QString other =
        GetSQLStrFmt("SELECT org_UO_inn FROM Buildings WHERE org_UO_inn IS NOT NULL AND org_UO_inn "
                     "<> '0123456789' GROUP BY org_UO_inn ORDER BY COUNT(*) DESC LIMIT 1",
                     {});
    const int many = GetSQLIntFmt("SELECT COUNT(*) FROM Buildings WHERE org_UO_inn = %s", {Q(other)});
    QVERIFY(many > 3);
    const int start = db->dm().monitor().sectionCount();
    QCOMPARE(int(LoadReadiness(other, Year, Today).builds.size()), many);
    // The load of many buildings must issue exactly as many statements as the load of three.
    QCOMPARE(db->dm().monitor().sectionCount() - start, three);
}

void TestReadiness::windowShowsFiltersSortsAndOpens() {
    MessageSeam::reset();
    // A note on terminated contracts gives that column content; it is deleted at the end of the
    // slot.
    ExecSQLFmt(
        "INSERT INTO Rep_notes (year, org_inn, rep_id, rep_text) VALUES (%d, %s, 2, 'Не расторгались')",
        {Year, Q(inn)});
    TestSession s;
    s.inn = inn;
    s.year = Year;
    QList<std::tuple<TRegisterId, QString, int>> opened;
    TRegisterSession link = s.link();
    // Replaces opening a register with a recorder, so a double click only appends (register,
    // building, year).
    link.openRegister = [&](TRegisterId id, const TBuildRec& build, int year) {
        opened.append({id, build.AHOUSEGUID, year});
    };
    auto* form = new TdReadinessForm(link);
    // The QPointer tracks the form so the final delete goes through it.
    QPointer<TdReadinessForm> guard(form);
    form->resize(1200, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    TreeModel* model = form->VST1()->Model();
    // One totals row on top plus one row per building.
    QCOMPARE(model->RootNodeCount(), 4);
    QVERIFY(model->OnGetText(*model->RootNode(0), 0).startsWith("Итого (домов: 3)"));
    // Rows are found by the address text in column 0, since sorting moves them and refreshing may
    // rebuild them.
    auto rowOf = [&](const QString& guid) -> TreeNode* {
        for (int i = 0; i < model->RootNodeCount(); ++i) {
            const QModelIndex index = model->index(i, 0);
            TreeNode* n = model->NodeAt(index);
            if (model->OnGetText(*n, 0) == BuildAddrText(LoadBuilding(guid)))
                return n;
        }
        return nullptr;
    };
    TreeNode* rowA = rowOf(a);
    TreeNode* rowB = rowOf(b);
    TreeNode* rowC = rowOf(c);
    QVERIFY(rowA && rowB && rowC);
    // Column 0 holds the address, so each TReadyColumn sits one column to the right.
    const int tariffs = 1 + int(TReadyColumn::Tariffs);
    QCOMPARE(model->OnGetBackground(*rowA, tariffs), TdReadinessForm::StateColor(TReadyState::Complete));
    QCOMPARE(model->OnGetBackground(*rowB, tariffs), TdReadinessForm::StateColor(TReadyState::Partly));
    QCOMPARE(model->OnGetBackground(*rowC, tariffs), TdReadinessForm::StateColor(TReadyState::Empty));
    QVERIFY(model->OnGetHint(*rowB, tariffs).startsWith("Услуг без тарифа"));
    QCOMPARE(form->VSTOrg()->Model()->RootNodeCount(), 5);

    // Another window stores a tariff for C: "Обновить" shows it, the rest stays as it was.
    ExecSQLFmt(
        "INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) SELECT %s, %s, MIN(facility_id), 4 FROM "
        "Facilities WHERE facility_type = 1 AND facility_level > 0 ON DUPLICATE KEY UPDATE R1 = 4",
        {Q(inn), Q(c)});
    // The window still shows the data it loaded: C's count stays 0 until refreshed.
    QCOMPARE(model->OnGetText(*rowC, tariffs), Format("0 из %d", {services}));
    // Re-evaluates the command rules so the refresh action's enabled state is current before it is
    // checked and triggered.
    CommandRules::instance().evaluate();
    QVERIFY(form->Action("actRefresh")->isEnabled());
    form->Action("actRefresh")->trigger();
    // Node pointers are looked up again after the refresh.
    rowA = rowOf(a);
    rowB = rowOf(b);
    rowC = rowOf(c);
    QCOMPARE(model->OnGetText(*rowC, tariffs), Format("1 из %d", {services}));
    QCOMPARE(model->OnGetBackground(*rowC, tariffs), TdReadinessForm::StateColor(TReadyState::Partly));
    // Removes only the added tariff (R1 = 4), putting C back to its zero-tariff row.
    ExecSQLFmt("DELETE FROM Rates WHERE org_UO_inn = %s AND HOUSEGUID = %s AND R1 = 4", {Q(inn), Q(c)});

    // "Только неполные" hides A, which lacks nothing; the totals row stays.
    form->cbIncomplete()->setChecked(true);
    // Only A is complete in every column, so it alone is hidden.
    QVERIFY(rowA->IsHidden());
    QVERIFY(!rowB->IsHidden() && !rowC->IsHidden() && !model->RootNode(0)->IsHidden());
    form->cbIncomplete()->setChecked(false);
    QVERIFY(!rowA->IsHidden());

    // Sorted by the passport either way, the totals row stays on top.
    const int passport = 1 + int(TReadyColumn::Passport);
    // Passports hold 0, 2 and 28 fields for C, B and A, so ascending gives C, B, A under the
    // totals row and descending the reverse.
    form->VST1()->SortTree(passport, Qt::AscendingOrder);
    QVERIFY(model->OnGetText(*model->RootNode(0), 0).startsWith("Итого"));
    QCOMPARE(model->RootNode(1), rowC);
    QCOMPARE(model->RootNode(3), rowA);
    form->VST1()->SortTree(passport, Qt::DescendingOrder);
    QVERIFY(model->OnGetText(*model->RootNode(0), 0).startsWith("Итого"));
    QCOMPARE(model->RootNode(1), rowA);
    QCOMPARE(model->RootNode(3), rowC);

    // A double click on B's tariffs opens the tariffs at B and the year; on the terminated contracts,
    // that register without a building.
    DoubleClickCell(form->VST1(), rowB, tariffs);
    DoubleClickCell(form->VST1(), rowB, 1 + int(TReadyColumn::DelBuilds));
    QCOMPARE(opened.size(), 2);
    // The tariff register receives B and the year; the terminated-contracts register gets an empty
    // HOUSEGUID.
    QVERIFY(opened[0] == std::make_tuple(TRegisterId::Tariffs, b, Year));
    QVERIFY(opened[1] == std::make_tuple(TRegisterId::TerminatedContracts, QString(), Year));

    ExecSQLFmt("DELETE FROM Rep_notes WHERE org_inn = %s", {Q(inn)});
    // Deletes the form through the guard; if the form is already gone, data() is null and delete
    // does nothing.
    delete guard.data();
}

// Every count of the readiness window is the number of rows the register window of its cell lists,
// for the demo organization this year and last; rows a window does not show (a work of a hidden
// facility, a case of an unknown applicant group, an organization without a card, a contract of a
// building not in the register, a purchase of an unknown resource) are not counted either.
void TestReadiness::countsAreWhatTheRegisterWindowsShow() {
    // The demo organization is the one of the user whose login is 'user'; its lowest HOUSEGUID
    // receives the rows added below.
    const QString demo = db->value("SELECT org_inn FROM Users WHERE user_login = 'user'").toString();
    const QString guid =
        db->value(Format("SELECT MIN(HOUSEGUID) FROM Buildings WHERE org_UO_inn = %s", {Q(demo)})).toString();
    QVERIFY(!demo.isEmpty() && !guid.isEmpty());
    // Uses the real date, so the current year is checked with its months only partly due, and the
    // year before in full.
    const int thisYear = QDate::currentDate().year();
    for (int y : {thisYear, thisYear - 1}) {
        // INSERT IGNORE keeps the run going if the row exists already: measure 25, PP 1, PV 3.
        QVERIFY(
            db->exec(Format("INSERT IGNORE INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) "
                            "VALUES (%d, %s, %s, 25, 1, 3)",
                            {y, Q(demo), Q(guid)})));
        // reg_num 900000 + y keeps the two years' cases apart (902025 for 2025); agroup_id is 99.
        QVERIFY(
            db->exec(Format("INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, agroup_id, "
                            "serv_id) VALUES (%s, %s, %d, '%d-03-01', 99, 1)",
                            {Q(demo), Q(guid), 900000 + y, y})));
        // cres_id 999, with the organization named as its own supplier.
        QVERIFY(db->exec(Format("INSERT INTO Pur_resources (org_UO_inn, org_SP_inn, cres_id, bdate, edate) "
                                "VALUES (%s, %s, 999, '%d-01-01', '%d-12-31')",
                                {Q(demo), Q(demo), y, y})));
        // The HOUSEGUID ends in the year's last two digits: 2025 gives "0000000000" followed by
        // "25" in the last group.
        QVERIFY(db->exec(Format("INSERT IGNORE INTO Del_builds (HOUSEGUID, org_UO_inn, year) VALUES "
                                "('00000000-0000-0000-0000-0000000000%d', %s, %d)",
                                {y % 100, Q(demo), y})));
    }
    // REPLACE puts org '9999999999', which has no card, on the highest level-2 function of that
    // building.
    QVERIFY(db->exec(Format("REPLACE INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) SELECT %s, "
                            "MAX(function_id), '9999999999' FROM Serv_functions WHERE function_level = 2",
                            {Q(guid)})));

    // Counts every node the predicate accepts, walking the whole tree with GetFirst and GetNext,
    // not just the root rows.
    auto rows = [](TVSTree* grid, const std::function<bool(const TreeNode&)>& counts) {
        int n = 0;
        TreeModel* m = grid->Model();
        for (TreeNode* node = m->GetFirst(); node; node = m->GetNext(node))
            n += counts(*node) ? 1 : 0;
        return n;
    };
    for (int y : {thisYear, thisYear - 1}) {
        // Loaded on the real date for the year under check, the same session values the register
        // windows get.
        const TReadiness r = LoadReadiness(demo, y, QDate::currentDate());
        QVERIFY(r.builds.size() > 1);
        TestSession s;
        s.inn = demo;
        s.year = y;
        RegisterWindow<TdBuildPWorksForm> plan(s);
        RegisterWindow<TdBuildOrgsForm> orgs(s);
        RegisterWindow<TdBuildRatesForm> rates(s);
        RegisterWindow<TdBuildRedFeesForm> fees(s);
        // The four building-level registers are opened once per year and switched to each building
        // in turn.
        for (const TBuildReadiness& b : r.builds) {
            const QString at = QStringLiteral("%1, %2").arg(y).arg(BuildAddrText(b.build));
            for (TRegisterForm* w :
                 std::initializer_list<TRegisterForm*>{&plan.form, &orgs.form, &rates.form, &fees.form})
                w->SetCurrBuild(b.build);
            // A plan row counts when it is a measure with a nonzero PP or PV.
            QVERIFY2(b.plannedWorks == rows(plan.form.VST1(),
                                            [](const TreeNode& n) {
                                                const auto& w = n.Rec<TPlanWorkRec>();
                                                return w.IsMeasure() && (w.APP != 0 || w.APV.raw != 0);
                                            }),
                     qPrintable(at));
            // A service-organization row counts when it is a level-2 function with an INN.
            QVERIFY2(b.orgs.done == rows(orgs.form.VST1(),
                                         [](const TreeNode& n) {
                                             const auto& o = n.Rec<TServOrgRec>();
                                             return o.ALevel == 2 && !o.AOrgINN.isEmpty();
                                         }),
                     qPrintable(at));
            // A tariff row counts when its facility type is 1 and R1 is nonzero, matching the zero
            // tariff Fixture gave C.
            QVERIFY2(b.tariffs.done == rows(rates.form.VST1(),
                                            [](const TreeNode& n) {
                                                const auto& t = n.Rec<TRateRec>();
                                                return t.AFacType == 1 && t.AR1.raw != 0;
                                            }),
                     qPrintable(at));
            // Fee cases are compared with the root rows of the fee register.
            QVERIFY2(b.feeCases == fees.form.VST1()->Model()->RootNodeCount(), qPrintable(at));
        }
        // The organization-level registers are opened once per year, with no building selected.
        RegisterWindow<TdDelBuildsForm> terminated(s);
        RegisterWindow<TdPurResForm> purchases(s);
        RegisterWindow<TdBadWorksForm> findings(s);
        QCOMPARE(r.org.delBuilds, terminated.form.VST1()->Model()->RootNodeCount());
        QCOMPARE(r.org.purchases, purchases.form.VST1()->Model()->RootNodeCount());
        QCOMPARE(r.org.findings, findings.form.VST1()->Model()->RootNodeCount());
    }
}

// QTEST_MAIN runs initTestCase, then the slots in declaration order, then cleanupTestCase.
QTEST_MAIN(TestReadiness)
#include "TestReadiness.moc"
