/*
 * Describes the plan register. PlanQuery returns one row per facility and measure. ReadFacility
 * makes the facility node, and ReadMeasure makes the measure below it. Measures show their name,
 * unit, planned volume and both periodicities. The volume and the planned periodicity are edited,
 * and they show bold once they differ from the stored values. Measures without a plan are greyed,
 * and measures of groups 1 and 2 take their group colours. Kept rows record the edited or saved
 * values by measure id.
 */
#include "WorkPlanDesc.h"

#include "FacilityTree.h"

#include "BuildingRows.h"
#include "FacilityColors.h"
#include "Format.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "TypedNumber.h"
#include "WorkTexts.h"

namespace WorkPlanDesc {

namespace {

// The background and text colours of a measure with nothing planned.
const QColor UnplannedColor(248, 248, 248);
const QColor UnplannedText(128, 128, 128);

// The query turns a missing plan row into PP 0 and PV 0.0, so a measure with no plan row for the
// scope counts as unplanned as well.
bool Unplanned(const TPlanWorkRec& r) {
    return r.APP == 0 && r.APV.raw == 0;
}

// A facility comes once per measure (once with no measure when it has none): the facility row.
TPlanWorkRec ReadFacility(const QSqlQuery& q) {
    return FacilityRecord<TPlanWorkRec>(q);
}

// Its measure, below it, with the plan.
std::optional<TPlanWorkRec> ReadMeasure(const QSqlQuery& q, const TPlanWorkRec& facility) {
    // A facility with no measures arrives from the left join with a null measure_id, and it adds
    // no detail row.
    if (q.value(QStringLiteral("measure_id")).isNull())
        return std::nullopt;
    TPlanWorkRec m;
    // Level 2 places the measure below its facility. The facility's AWGroup is copied so that
    // TextColor can pick the group colour for the measure.
    m.ALevel = 2;
    m.AMeasID = q.value(QStringLiteral("measure_id")).toInt();
    m.AMeasName = q.value(QStringLiteral("measure_name")).toString();
    m.AMeasED1 = q.value(QStringLiteral("measure_ed")).toString();
    m.APPOpt = q.value(QStringLiteral("PP_opt")).toInt();
    m.APP = q.value(QStringLiteral("PP")).toInt();
    m.APV = StoredAmount(q.value(QStringLiteral("PV")));
    m.AWGroup = facility.AWGroup;
    return m;
}

// Column 3 shows the recommended periodicity (PP_opt). ColPeriodicity and any column past it fall
// to default and show the planned one.
QString MeasureText(const TPlanWorkRec& r, int column) {
    switch (column) {
    case 0:
        return r.AMeasName;
    case 1:
        return r.AMeasED1;
    case ColVolume:
        return PlanVolumeText(r.APV);
    case 3:
        return PeriodicityText(r.APPOpt);
    default:
        return PeriodicityText(r.APP);
    }
}

// What a column of a measure shows; a facility shows only its code and name.
auto Shown(int column) {
    return [column](const TPlanWorkRec& r) -> QString {
        // Column 0 of a facility joins code and name with a space, so code "1.2" and name "Roof"
        // show "1.2 Roof". Every other column of a facility is empty.
        if (!r.IsMeasure())
            return column == 0 ? r.AFacCode + u' ' + r.AFacName : QString();
        return MeasureText(r, column);
    };
}

// Facilities keep the default colour. For a measure, being unplanned takes precedence over the
// group colour.
QColor TextColor(const TPlanWorkRec& r, int) {
    if (!r.IsMeasure())
        return QColor();
    if (Unplanned(r))
        return UnplannedText;
    // The group is compared as text, so only the exact values "1" and "2" are coloured.
    if (r.AWGroup == QLatin1String("1"))
        return Group1Text;
    if (r.AWGroup == QLatin1String("2"))
        return Group2Text;
    return QColor();
}

} // namespace

QString FacilitiesQuery() {
    // The condition after WHERE is the text from ShownRows::Facilities. Ordering by facility_id
    // gives the tree order.
    return QStringLiteral("SELECT\r\n"
                          "FC.facility_id,\r\n"
                          "FC.facility_code,\r\n"
                          "FC.facility_name,\r\n"
                          "FC.facility_type,\r\n"
                          "FC.facility_level,\r\n"
                          "FC.wgroup\r\n"
                          "FROM Facilities FC\r\n"
                          "WHERE ") +
           ShownRows::Facilities() + QStringLiteral("\r\nORDER BY FC.facility_id");
}

QString PlanQuery(const TRowsScope& scope) {
    // The plan is joined through a subquery filtered on year, organization and building, so
    // measures without a plan row in this scope still appear. The %d and %s slots are filled in
    // order with the year, the organization and the building.
    return Format(QStringLiteral("SELECT\r\n"
                                 "FC.facility_id,\r\n"
                                 "FC.facility_code,\r\n"
                                 "FC.facility_name,\r\n"
                                 "FC.facility_type,\r\n"
                                 "FC.facility_level,\r\n"
                                 "FC.wgroup,\r\n"
                                 "MS.measure_id, MS.measure_name, \r\n"
                                 "MS.measure_ed, MS.measure_ed_2, MS.PP_opt, \r\n"
                                 "IFNULL(T1.PP,0) AS PP,\r\n"
                                 "IFNULL(T1.PV,0.0) AS PV\r\n"
                                 "FROM Facilities FC\r\n"
                                 "LEFT OUTER JOIN Measures MS ON (MS.facility_id = FC.facility_id)\r\n"
                                 "LEFT OUTER JOIN  (\r\n"
                                 "SELECT\r\n"
                                 "PW.PP,\r\n"
                                 "PW.PV,\r\n"
                                 "PW.measure_id\r\n"
                                 "FROM Plan_works PW\r\n"
                                 "WHERE PW.year = %d AND PW.org_UO_inn = %s AND PW.HOUSEGUID = %s\r\n"
                                 ") T1 ON (MS.measure_id = T1.measure_id)\r\n"
                                 "WHERE ") +
                      ShownRows::Facilities() +
                      QStringLiteral("\r\nORDER BY FC.facility_id, MS.measure_ord, MS.measure_name"),
                  {scope.year, StrToSQL(scope.orgInn), StrToSQL(scope.guid)});
}

const TRegisterDesc<TPlanWorkRec>& Desc() {
    // Built on the first call; every later call returns the same description.
    static const TRegisterDesc<TPlanWorkRec> desc = [] {
        TRegisterDesc<TPlanWorkRec> d;
        d.id = TRegisterId::WorkPlan;
        d.formName = QStringLiteral("dBuildPWorksForm");
        d.caption = QStringLiteral("Планы мероприятий");
        d.scope = TRegisterScope::BuildingYear;
        // The column order must match ColVolume (2) and ColPeriodicity (4), which Shown and
        // MeasureText use as indexes.
        d.columns = {
            {.caption = QStringLiteral("Услуга, мероприятие"),
             .width = 330,
             .fixed = true,
             .shown = Shown(0),
             .bold = [](const TPlanWorkRec& r) { return r.AChanged; }},
            {.caption = QStringLiteral("Ед.изм."),
             .width = 100,
             .alignment = Qt::AlignHCenter,
             .shown = Shown(1)},
            {.caption = QStringLiteral("Плановый объем"),
             .width = 140,
             .alignment = Qt::AlignHCenter,
             .shown = Shown(ColVolume),
             .bold = [](const TPlanWorkRec& r) { return r.APV != r.AOldPV; },
             .editor = AmountEditor(2, 10000000, -1),
             .editValue = [](const TPlanWorkRec& r) { return r.APV.toString(); },
             .typed = [](TPlanWorkRec& r, const QString& text) { r.APV = TypedAmount(text); }},
            {.caption = QStringLiteral("Рекоменд. периодичность (раз в год)"),
             .width = 110,
             .alignment = Qt::AlignHCenter,
             .shown = Shown(3)},
            {.caption = QStringLiteral("План. периодичность (раз в год)"),
             .width = 110,
             .alignment = Qt::AlignHCenter,
             .shown = Shown(ColPeriodicity),
             .bold = [](const TPlanWorkRec& r) { return r.APP != r.AOldPP; },
             .editor = WholeNumberEditor(366, 0),
             // Only a measure with a recommended or planned periodicity takes one.
             .editable = [](const TPlanWorkRec& r) { return r.APPOpt != 0 || r.APP != 0; },
             .editValue = [](const TPlanWorkRec& r) { return QString::number(r.APP); },
             .typed = [](TPlanWorkRec& r, const QString& text) { r.APP = TypedWholeNumber(text); }},
        };
        d.gridLines = true;
        d.rowHeight = 20;
        // A facility takes FacilityColor in every column. A measure is shaded only when it is
        // unplanned.
        d.background = [](const TPlanWorkRec& r, int) {
            if (!r.IsMeasure())
                return FacilityColor;
            return Unplanned(r) ? UnplannedColor : QColor();
        };
        d.textColor = TextColor;
        d.load = PlanQuery;
        d.record = ReadFacility;
        // Depth comes from facility_level, with level 1 at the top. Rows sharing a facility_id
        // form one facility, and ReadMeasure supplies the detail rows below it.
        d.shape = TTreeShape::ByDepth;
        d.levelColumn = QStringLiteral("facility_level");
        d.topLevel = 1;
        d.groupColumn = QStringLiteral("facility_id");
        d.detail = ReadMeasure;
        // A facility that takes measures shows its expand button even while it has none.
        d.expandable = [](const TPlanWorkRec& r) { return !r.IsMeasure() && r.AFacType == 1; };
        d.differs = [](const TPlanWorkRec& r) { return r.Differs(); };
        // Only measure rows are stored, and each is identified by its AMeasID as text.
        d.stored = [](const TPlanWorkRec& r) { return r.IsMeasure(); };
        d.key = [](const TPlanWorkRec& r) { return QString::number(r.AMeasID); };
        d.keptRows = &BuildingRows::WorkPlan();
        // With saved set, the row records the last stored periodicity and volume (AOldPP, AOldPV)
        // instead of the edited ones. The periodicity comes first, then the volume, both as text.
        d.keptRow = [](const TPlanWorkRec& r, bool saved) {
            return TStoredRow{
                r.AMeasID,
                r.AMeasName,
                {QString::number(saved ? r.AOldPP : r.APP), (saved ? r.AOldPV : r.APV).toString()},
                {}};
        };
        return d;
    }();
    return desc;
}

} // namespace WorkPlanDesc
