/*
 * Describes three building registers for the StoredRows builders. Each is built once on first call
 * into a function-local static and returned by reference. WorkPlan is yearly and per organization,
 * Tariffs is per organization only, and ServiceOrgs is per building only, with a looked-up
 * organization name and empty rows deleted. CarryForwardSetup hands WorkPlan to the bulk-fill
 * dialog.
 */
#include "BuildingRows.h"

#include "Currency.h"
#include "Format.h"
#include "ShownRows.h"
#include "TypedNumber.h"
#include "WorkTexts.h"

namespace BuildingRows {

const TStoredRows& WorkPlan() {
    // C++ runs this initializer once, on the first call, and every caller shares the resulting
    // object.
    static const TStoredRows rows = [] {
        TStoredRows r;
        r.table = QStringLiteral("Plan_works");
        r.orgColumn = QStringLiteral("org_UO_inn");
        r.buildColumn = QStringLiteral("HOUSEGUID");
        r.yearColumn = QStringLiteral("year");
        r.scope = TStoredScope::BuildingYear;
        r.keyColumn = QStringLiteral("measure_id");
        r.keyCaption = QStringLiteral("Мероприятие");
        // The braces follow TStoredValue's field order: column, caption, kind, shown, then lookup
        // table, key and name. `shown` is set on the next line.
        TStoredValue pp{
            QStringLiteral("PP"), QStringLiteral("периодичность"), TStoredKind::WholeNumber, {}, {}, {}, {}};
        // The text is read as an integer, and "" reads as 0. Because `shown` overrides the kind's
        // no-value handling, PeriodicityText also receives no value.
        pp.shown = [](const QString& text) { return PeriodicityText(text.toInt()); };
        TStoredValue pv{QStringLiteral("PV"), QStringLiteral("объем"), TStoredKind::Amount, {}, {}, {}, {}};
        // The value text goes through StoredAmount, so it reaches PlanVolumeText as a Currency
        // rounded to four decimals.
        pv.shown = [](const QString& text) { return PlanVolumeText(StoredAmount(text)); };
        r.values = {pp, pv};
        // The measures of the facilities the plan window shows.
        r.catalogueJoin = QStringLiteral("INNER JOIN Measures MS ON (MS.measure_id = SR.measure_id) "
                                         "INNER JOIN Facilities FC ON (FC.facility_id = MS.facility_id)");
        // The condition uses the FC alias of the join above and is the same one the plan window
        // lists by, so bulk commands touch only rows the window shows.
        r.catalogueCondition = ShownRows::Facilities();
        // For example, facility code "1.2" and measure "Уборка" give the caption "1.2 Уборка".
        r.captionExpr = QStringLiteral("CONCAT(FC.facility_code, ' ', MS.measure_name)");
        return r;
    }();
    return rows;
}

const TStoredRows& Tariffs() {
    static const TStoredRows rows = [] {
        TStoredRows r;
        r.table = QStringLiteral("Rates");
        r.orgColumn = QStringLiteral("org_UO_inn");
        r.buildColumn = QStringLiteral("HOUSEGUID");
        // No year column: SelectSQL puts 0 in the year position, and year arguments are ignored.
        r.scope = TStoredScope::Building;
        r.keyColumn = QStringLiteral("facility_id");
        r.keyCaption = QStringLiteral("Услуга");
        // A single Amount column with no display function, so it is shown the kind's way.
        r.values = {{QStringLiteral("R1"), QStringLiteral("тариф"), TStoredKind::Amount, {}, {}, {}, {}}};
        // The services with a tariff the tariffs window shows.
        r.catalogueJoin = QStringLiteral("INNER JOIN Facilities FC ON (FC.facility_id = SR.facility_id)");
        r.catalogueCondition = QStringLiteral("FC.facility_type = 1 AND FC.facility_level > 0");
        r.captionExpr = QStringLiteral("CONCAT(FC.facility_code, ' ', FC.facility_name)");
        return r;
    }();
    return rows;
}

const TStoredRows& ServiceOrgs() {
    static const TStoredRows rows = [] {
        TStoredRows r;
        // No org column is set, so rows are scoped by building alone and the orgInn arguments have
        // no effect for this register.
        r.table = QStringLiteral("Serv_PD");
        r.buildColumn = QStringLiteral("HOUSEGUID");
        r.scope = TStoredScope::Building;
        r.keyColumn = QStringLiteral("function_id");
        r.keyCaption = QStringLiteral("Услуга");
        // The lookup joins Organizations on org_inn = SR.org_PD_INN and returns org_name as the
        // row's name.
        r.values = {{QStringLiteral("org_PD_INN"),
                     QStringLiteral("организация"),
                     TStoredKind::Inn,
                     {},
                     QStringLiteral("Organizations"),
                     QStringLiteral("org_inn"),
                     QStringLiteral("org_name")}};
        // The functions the service organizations window lets the user assign.
        r.catalogueJoin = QStringLiteral("INNER JOIN Serv_functions SF ON (SF.function_id = SR.function_id)");
        r.catalogueCondition = QStringLiteral("SF.function_level = 2");
        r.captionExpr = QStringLiteral("SF.function_name");
        // Clearing a row's organization makes SaveRowSQL delete it rather than store an empty INN.
        r.emptyDeleted = true;
        return r;
    }();
    return rows;
}

TBulkFillDlg::TSetup CarryForwardSetup(const QString& orgInn, int year, const QStringList& checked) {
    // For year 2025 the title reads "Перенести из прошлого года: план 2025 года".
    return TBulkFillDlg::TSetup::CarryForward(
        WorkPlan(), orgInn, year, Format(QStringLiteral("Перенести из прошлого года: план %d года"), {year}),
        checked);
}

} // namespace BuildingRows
