#include "WorkCompletionDesc.h"

#include "FacilityTree.h"

#include "FacilityColors.h"
#include "Format.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "TreeModel.h"
#include "TypedNumber.h"
#include "WorkTexts.h"

namespace WorkCompletionDesc {

namespace {

// The pattern formatted for months 1 to 12, the month number given twice to each line.
QString MonthLines(const QString& pattern) {
    QString lines;
    for (int m = 1; m <= 12; ++m)
        lines += Format(pattern, {m, m});
    return lines;
}

// The volume 1 completed over the year in the works FW2 of the building and year whose contractor
// is not removed from its completion, as a column "FV1": a subquery with the joins and the
// condition given.
QString DoneVolumeColumn(int year, const QString& orgInn, const QString& guid, const QString& joins,
                         const QString& condition) {
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("FW2.FV1_%1").arg(m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("(SELECT IFNULL(SUM(") + months.join(u'+') +
           QStringLiteral("), 0.0) FROM Fact_works FW2\r\n") + joins +
           Format(QStringLiteral("LEFT OUTER JOIN Fact_orgs FO2 ON (FO2.year = FW2.year AND FO2.org_UO_inn = "
                                 "FW2.org_UO_inn AND FO2.HOUSEGUID = FW2.HOUSEGUID AND FO2.org_PD_inn = "
                                 "FW2.org_PD_inn)\r\n"
                                 "WHERE FW2.year = %d AND FW2.org_UO_inn = %s AND FW2.HOUSEGUID = %s AND "
                                 "IFNULL(FO2.deleted, 0) = 0 AND "),
                  {year, StrToSQL(orgInn), StrToSQL(guid)}) +
           condition + QStringLiteral(") AS FV1");
}

// The twelve months of the value a column shows: as they are, or (saved) as loaded or last saved.
const TMonthRec& Months(const TFactWorkRec& r, int column, bool saved) {
    switch (column) {
    case ColVolume1:
        return saved ? r.AOldFV1 : r.AFV1;
    case ColVolume2:
        return saved ? r.AOldFV2 : r.AFV2;
    case ColPrice:
        return saved ? r.AOldFC : r.AFC;
    default:
        return saved ? r.AOldFS : r.AFS;
    }
}

// A facility from the current row of FacilitiesQuery.
TFactWorkRec ReadFacility(const QSqlQuery& q) {
    TFactWorkRec r = FacilityRecord<TFactWorkRec>(q);
    for (int m = 1; m <= 12; ++m)
        r.AFS[m] = StoredAmount(q.value(Format(QStringLiteral("FS_%.2d"), {m})));
    r.APlanned = StoredAmount(q.value(QStringLiteral("PV")));
    r.ADone = StoredAmount(q.value(QStringLiteral("FV1")));
    return r;
}

// What the measures below a facility changed and did not store: costs month by month and the
// volume completed over the year.
struct TUnstored {
    TMonthRec costs;
    Currency done;
};

void AddUnstored(const TreeNode& group, TUnstored& u) {
    for (int i = 0; i < group.ChildCount(); ++i) {
        const TreeNode& n = *group.Child(i);
        const auto& r = n.Rec<TFactWorkRec>();
        if (!r.IsMeasure()) {
            AddUnstored(n, u);
            continue;
        }
        for (int m = 1; m <= 12; ++m)
            u.costs[m] = u.costs[m] + (r.AFS[m] - r.AOldFS[m]);
        u.done = u.done + (r.ADone - r.AOldDone);
    }
}

TUnstored UnstoredBelow(const TreeNode& group) {
    TUnstored u;
    AddUnstored(group, u);
    return u;
}

// After an edit of a measure: the year's completed volume of the measure, and the totals of the
// facilities above it. A facility keeps its totals as stored (which count the works of facilities
// the window does not list) and adds what the measures below it changed and did not store.
void TotalsUp(TreeModel& model, TreeNode& row) {
    auto& r = row.Rec<TFactWorkRec>();
    Currency done = r.AOldDone;
    for (int m = 1; m <= 12; ++m)
        done = done + (r.AFV1[m] - r.AOldFV1[m]);
    r.ADone = done;
    for (TreeNode* group = row.Parent(); group; group = group->Parent()) {
        auto& g = group->Rec<TFactWorkRec>();
        const TUnstored u = UnstoredBelow(*group);
        for (int m = 1; m <= 12; ++m)
            g.AFS[m] = g.AOldFS[m] + u.costs[m];
        g.ADone = g.AOldDone + u.done;
        model.InvalidateNode(group);
    }
}

// After a save, written or refused: a facility's stored totals are what it shows less what the
// measures below it still have to store.
void RebaseFacilities(TreeModel& model) {
    model.ForEach([](TreeNode& n) {
        auto& r = n.Rec<TFactWorkRec>();
        if (r.IsMeasure())
            return;
        const TUnstored u = UnstoredBelow(n);
        for (int m = 1; m <= 12; ++m)
            r.AOldFS[m] = r.AFS[m] - u.costs[m];
        r.AOldDone = r.ADone - u.done;
    });
    model.InvalidateAll();
}

// The one statement that writes the 36 values of a measure of the contractor: a refused write
// leaves the stored works as they were.
QString SaveSQL(const TFactWorkRec& r, const TRowsScope& scope, const QString& contractor) {
    QString columns;
    QStringList updates;
    for (const char* part : {"FV1", "FV2", "FS"}) {
        for (int m = 1; m <= 12; ++m) {
            const QString column = Format(QStringLiteral("%s_%.2d"), {QString::fromLatin1(part), m});
            columns += QStringLiteral(", ") + column;
            updates << column + QStringLiteral(" = VALUES(") + column + u')';
        }
    }
    QString values;
    for (const TMonthRec* months : {&r.AFV1, &r.AFV2, &r.AFS})
        for (int m = 1; m <= 12; ++m)
            values += QStringLiteral(", ") + (*months)[m].toString();
    return Format(
        QStringLiteral("INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id ") +
            columns + QStringLiteral(") VALUES (%d, %s, %s, %s, %d") + values +
            QStringLiteral(") ON DUPLICATE KEY UPDATE ") + updates.join(QStringLiteral(", ")) + u';',
        {scope.year, StrToSQL(scope.orgInn), StrToSQL(contractor), StrToSQL(scope.guid), r.AMeasID});
}

// A column of a month's value: its text, its bold when the month's value changed and, for a
// column with an editor, the value the editor opens with and the typed value it takes.
TRegisterColumn<TFactWorkRec> MonthColumn(const TView& view, const QString& caption, int width, int column,
                                          const std::function<QString(Currency)>& text) {
    TRegisterColumn<TFactWorkRec> c;
    c.caption = caption;
    c.width = width;
    c.alignment = Qt::AlignRight;
    c.shown = [&view, column, text](const TFactWorkRec& r) {
        return r.IsMeasure() || column == ColCosts ? text(Months(r, column, false)[view.month]) : QString();
    };
    c.bold = [&view, column](const TFactWorkRec& r) {
        return Months(r, column, false)[view.month] != Months(r, column, true)[view.month];
    };
    return c;
}

} // namespace

TRegisterDesc<TFactWorkRec> Describe(const TView& view) {
    TRegisterDesc<TFactWorkRec> d;
    d.id = TRegisterId::WorkCompletion;
    d.formName = QStringLiteral("dBuildFWorksForm");
    d.caption = QStringLiteral("Выполнение плана мероприятий");
    d.scope = TRegisterScope::BuildingYear;

    auto typed = [&view](int column) {
        return [&view, column](TFactWorkRec& r, const QString& text) {
            const Currency value = TypedAmount(text);
            switch (column) {
            case ColVolume1:
                r.AFV1[view.month] = value;
                r.RecalcPrice(view.month);
                break;
            case ColVolume2:
                r.AFV2[view.month] = value;
                break;
            default:
                r.AFS[view.month] = value;
                r.RecalcPrice(view.month);
                break;
            }
        };
    };
    auto editValue = [&view](int column) {
        return [&view, column](const TFactWorkRec& r) {
            return Months(r, column, false)[view.month].toString();
        };
    };
    TRegisterColumn<TFactWorkRec> volume1 =
        MonthColumn(view, QStringLiteral("Объем 1"), 60, ColVolume1, VolumeText);
    volume1.editor = AmountEditor(2, 1000000, 0);
    volume1.editable = [](const TFactWorkRec& r) { return !r.AMeasED1.isEmpty(); };
    volume1.editValue = editValue(ColVolume1);
    volume1.typed = typed(ColVolume1);
    TRegisterColumn<TFactWorkRec> volume2 =
        MonthColumn(view, QStringLiteral("Объем 2"), 60, ColVolume2, VolumeText);
    volume2.editor = AmountEditor(2, 1000000, 0);
    volume2.editable = [](const TFactWorkRec& r) { return !r.AMeasED2.isEmpty(); };
    volume2.editValue = editValue(ColVolume2);
    volume2.typed = typed(ColVolume2);
    TRegisterColumn<TFactWorkRec> costs =
        MonthColumn(view, QStringLiteral("Затраты, руб."), 90, ColCosts, MoneyText);
    costs.editor = AmountEditor(2, 100000000, 0);
    costs.editValue = editValue(ColCosts);
    costs.typed = typed(ColCosts);

    auto measureText = [](QString TFactWorkRec::*field) {
        return [field](const TFactWorkRec& r) { return r.IsMeasure() ? r.*field : QString(); };
    };
    d.columns = {
        {.caption = QStringLiteral("Услуга, мероприятие"),
         .width = 330,
         .fixed = true,
         .shown =
             [](const TFactWorkRec& r) {
                 return r.IsMeasure() ? r.AMeasName : r.AFacCode + u' ' + r.AFacName;
             },
         .bold = [](const TFactWorkRec& r) { return r.AChanged; }},
        {.caption = QStringLiteral("Ед.изм.1"),
         .width = 100,
         .alignment = Qt::AlignHCenter,
         .shown = measureText(&TFactWorkRec::AMeasED1)},
        volume1,
        {.caption = QStringLiteral("Ед.изм.2"),
         .width = 100,
         .alignment = Qt::AlignHCenter,
         .shown = measureText(&TFactWorkRec::AMeasED2)},
        volume2,
        costs,
        MonthColumn(view, QStringLiteral("Средняя цена за ед., руб."), 70, ColPrice, MoneyText),
        {.caption = QStringLiteral("План на год, объем 1"),
         .width = 80,
         .alignment = Qt::AlignRight,
         .shown = [](const TFactWorkRec& r) { return PlanVolumeText(r.APlanned); }},
        {.caption = QStringLiteral("Выполнено за год"),
         .width = 80,
         .alignment = Qt::AlignRight,
         .shown = [](const TFactWorkRec& r) { return VolumeText(r.ADone); }},
        {.caption = QStringLiteral("Осталось выполнить"),
         .width = 80,
         .alignment = Qt::AlignRight,
         .shown =
             [](const TFactWorkRec& r) {
                 return r.APlanned.raw > 0 ? VolumeText(r.APlanned - r.ADone) : QString();
             }},
    };
    d.gridLines = true;
    d.rowHeight = 20;
    d.background = [](const TFactWorkRec& r, int) { return r.IsMeasure() ? QColor() : FacilityColor; };
    d.textColor = [](const TFactWorkRec& r, int) {
        if (!r.IsMeasure())
            return QColor();
        if (r.AWGroup == QLatin1String("1"))
            return Group1Text;
        if (r.AWGroup == QLatin1String("2"))
            return Group2Text;
        return QColor();
    };

    d.load = [&view](const TRowsScope& scope) {
        return FacilitiesQuery(scope.year, scope.orgInn, scope.guid, ContractorOf(view, scope));
    };
    d.record = ReadFacility;
    d.shape = TTreeShape::ByDepth;
    d.levelColumn = QStringLiteral("facility_level");
    d.topLevel = 1;
    // A facility that takes measures reads them when it is first expanded.
    d.expandable = [](const TFactWorkRec& r) { return !r.IsMeasure() && r.AFacType == 1; };

    d.differs = [](const TFactWorkRec& r) { return r.Differs(); };
    d.stored = [](const TFactWorkRec& r) { return r.IsMeasure(); };
    d.key = [](const TFactWorkRec& r) { return QString::number(r.AMeasID); };
    d.saveSQL = [&view](const TFactWorkRec& r, const TRowsScope& scope) {
        return SaveSQL(r, scope, ContractorOf(view, scope));
    };
    d.afterEdit = TotalsUp;
    // The save loop takes the facilities' values as stored when it passes them, before the
    // measures below are written: afterwards, written or refused, they are set right.
    d.afterSave = RebaseFacilities;
    return d;
}

bool CellEditable(const TreeNode& row, int column) {
    // Which cells are edited does not depend on the month or the contractor.
    static const TView any;
    static const TRegisterDesc<TFactWorkRec> desc = Describe(any);
    return ::CellEditable(desc, row, column);
}

TFactWorkRec ReadMeasure(const QSqlQuery& q, const TFactWorkRec& facility) {
    TFactWorkRec r;
    r.ALevel = 2;
    r.AMeasID = q.value(QStringLiteral("measure_id")).toInt();
    r.AMeasName = q.value(QStringLiteral("measure_name")).toString();
    for (int m = 1; m <= 12; ++m) {
        r.AFV1[m] = StoredAmount(q.value(Format(QStringLiteral("FV1_%.2d"), {m})));
        r.AFV2[m] = StoredAmount(q.value(Format(QStringLiteral("FV2_%.2d"), {m})));
        r.AFS[m] = StoredAmount(q.value(Format(QStringLiteral("FS_%.2d"), {m})));
        r.RecalcPrice(m);
    }
    r.AMeasED1 = q.value(QStringLiteral("measure_ed")).toString();
    r.AMeasED2 = q.value(QStringLiteral("measure_ed_2")).toString();
    r.APlanned = StoredAmount(q.value(QStringLiteral("PV")));
    r.ADone = StoredAmount(q.value(QStringLiteral("FV1")));
    r.AWGroup = facility.AWGroup;
    return r;
}

QString FacilitiesQuery(int year, const QString& orgInn, const QString& guid, const QString& pdInn) {
    // A facility sums the works of the facilities whose path holds its id as one of the
    // comma-delimited path elements; so do its planned and completed volumes of the year.
    const QString below = QStringLiteral("F2.facility_path LIKE CONCAT('%,', FC.facility_id, ',%')");
    const QString planned =
        Format(QStringLiteral(
                   "(SELECT IFNULL(SUM(PW.PV), 0.0) FROM Plan_works PW\r\n"
                   "INNER JOIN Measures M2 ON (M2.measure_id = PW.measure_id)\r\n"
                   "INNER JOIN Facilities F2 ON (F2.facility_id = M2.facility_id)\r\n"
                   "WHERE PW.year = %d AND PW.org_UO_inn = %s AND PW.HOUSEGUID = %s AND PW.PV > 0 AND "),
               {year, StrToSQL(orgInn), StrToSQL(guid)}) +
        below + QStringLiteral(") AS PV");
    const QString done =
        DoneVolumeColumn(year, orgInn, guid,
                         QStringLiteral("INNER JOIN Measures M2 ON (M2.measure_id = FW2.measure_id)\r\n"
                                        "INNER JOIN Facilities F2 ON (F2.facility_id = "
                                        "M2.facility_id)\r\n"),
                         below);
    return Format(
        QStringLiteral("SELECT\r\nFC.facility_id,\r\nFC.facility_code,\r\nFC.facility_name,\r\n"
                       "FC.facility_type,\r\n") +
            MonthLines(QStringLiteral("IFNULL(SUM(T1.FS_%.2d),0.0) AS FS_%.2d,\r\n")) +
            QStringLiteral("FC.facility_level,\r\nFC.wgroup,\r\n%s,\r\n%s\r\n"
                           "FROM Facilities FC LEFT OUTER JOIN (\r\n"
                           "SELECT\r\nFC.facility_id,\r\n") +
            MonthLines(QStringLiteral("SUM(FW.FS_%.2d) AS FS_%.2d,\r\n")) +
            QStringLiteral(
                "FC.facility_path\r\nFROM Fact_works FW\r\n"
                "INNER JOIN Measures   MS ON (FW.measure_id = MS.measure_id)\r\n"
                "INNER JOIN Facilities     FC ON (MS.facility_id = FC.facility_id)\r\n"
                "WHERE FW.year = %d AND FW.org_UO_inn = %s AND FW.HOUSEGUID = %s AND FW.org_PD_inn = %s\r\n"
                "GROUP BY FC.facility_id, FC.facility_path\r\n"
                ") T1 ON  (T1.facility_path LIKE(CONCAT('%%,',FC.facility_id,',%%')))\r\n"
                "WHERE ") +
            ShownRows::Facilities() +
            QStringLiteral(
                "\r\nGROUP BY FC.facility_id, FC.facility_code, FC.facility_name, FC.facility_type, "
                "FC.facility_level, FC.wgroup\r\n"
                "ORDER BY FC.facility_id"),
        {planned, done, year, StrToSQL(orgInn), StrToSQL(guid), StrToSQL(pdInn)});
}

QString MeasuresQuery(int year, const QString& orgInn, const QString& guid, const QString& pdInn,
                      int facilityId) {
    QString inner;
    for (const char* part : {"FV1", "FV2", "FS"})
        for (int m = 1; m <= 12; ++m)
            inner += Format(QStringLiteral("FW.%s_%.2d,\r\n"), {QString::fromLatin1(part), m});
    return Format(
        QStringLiteral("SELECT MS.measure_id, MS.measure_name, \r\n") +
            MonthLines(QStringLiteral("IFNULL(T1.FV1_%.2d,0.0) AS FV1_%.2d,\r\n")) +
            MonthLines(QStringLiteral("IFNULL(T1.FV2_%.2d,0.0) AS FV2_%.2d,\r\n")) +
            MonthLines(QStringLiteral("IFNULL(T1.FS_%.2d,0.0) AS FS_%.2d,\r\n")) +
            QStringLiteral(
                "MS.measure_ed, MS.measure_ed_2,\r\nIFNULL(PL.PV, 0.0) AS PV,\r\n%s\r\n"
                "FROM Measures MS\r\n"
                "LEFT OUTER JOIN Plan_works PL ON (PL.measure_id = MS.measure_id AND PL.year = %d AND "
                "PL.org_UO_inn = %s AND PL.HOUSEGUID = %s)\r\n"
                "LEFT OUTER JOIN  (\r\n"
                "SELECT\r\n") +
            inner +
            QStringLiteral("FW.measure_id\r\nFROM Fact_works FW\r\n"
                           "WHERE FW.year = %d AND FW.org_UO_inn = %s AND FW.HOUSEGUID = %s AND "
                           "FW.org_PD_inn = %s\r\n"
                           ") T1 ON (MS.measure_id = T1.measure_id)\r\n"
                           "WHERE MS.facility_id = %d\r\n"
                           "ORDER BY MS.measure_ord, MS.measure_name"),
        {DoneVolumeColumn(year, orgInn, guid, {}, QStringLiteral("FW2.measure_id = MS.measure_id")), year,
         StrToSQL(orgInn), StrToSQL(guid), year, StrToSQL(orgInn), StrToSQL(guid), StrToSQL(pdInn),
         facilityId});
}

} // namespace WorkCompletionDesc
