#include "TariffsDesc.h"

#include "BuildingRows.h"
#include "Format.h"
#include "NumberText.h"
#include "SQLUtils.h"
#include "TreeModel.h"
#include "TypedNumber.h"

#include <functional>

namespace TariffsDesc {

namespace {

const QColor GroupColor(234, 243, 251);

// Tariffs of the facilities of the catalogue (level 1 and below) for one organization and
// building; each facility gets the sum of the tariffs stored for it and for the facilities whose
// path holds its id as one of the comma-delimited path elements.
QString RatesQuery(const TRowsScope& scope) {
    return Format(
        QStringLiteral("SELECT\r\n"
                       "FC.facility_id,\r\n"
                       "FC.facility_code,\r\n"
                       "FC.facility_name,\r\n"
                       "FC.facility_type,\r\n"
                       "FC.facility_ed,\r\n"
                       "IFNULL(SUM(T1.R1),0.0) AS R1,\r\n"
                       "FC.facility_level,\r\n"
                       "FC.wgroup\r\n"
                       "FROM Facilities FC LEFT OUTER JOIN (\r\n"
                       "SELECT\r\n"
                       "FC.facility_id,\r\n"
                       "RT.R1,\r\n"
                       "FC.facility_path\r\n"
                       "FROM Rates RT\r\n"
                       "INNER JOIN Facilities  FC ON (RT.facility_id = FC.facility_id)\r\n"
                       "WHERE RT.org_UO_inn = %s AND RT.HOUSEGUID = %s\r\n"
                       ") T1 ON  (T1.facility_path LIKE(CONCAT('%%,',FC.facility_id,',%%')))\r\n"
                       "WHERE FC.facility_level > 0\r\n"
                       "GROUP BY FC.facility_id, FC.facility_code, FC.facility_name, FC.facility_type, "
                       "FC.facility_level, FC.wgroup\r\n"
                       "ORDER BY FC.facility_id"),
        {StrToSQL(scope.orgInn), StrToSQL(scope.guid)});
}

TRateRec ReadRate(const QSqlQuery& q) {
    TRateRec r;
    r.AFacID = q.value(QStringLiteral("facility_id")).toInt();
    r.AFacCode = q.value(QStringLiteral("facility_code")).toString();
    r.AFacName = q.value(QStringLiteral("facility_name")).toString();
    r.AFacType = static_cast<quint16>(q.value(QStringLiteral("facility_type")).toUInt());
    r.AFacEd = q.value(QStringLiteral("facility_ed")).toString();
    r.AR1 = StoredAmount(q.value(QStringLiteral("R1")));
    return r;
}

// Each group above an edited row takes the sum of its direct children, up to the top level.
void UpdateGroupSums(TreeModel& model, TreeNode& node) {
    for (TreeNode* group = node.Parent(); group; group = group->Parent()) {
        Currency sum;
        for (int i = 0; i < group->ChildCount(); ++i)
            sum = sum + group->Child(i)->Rec<TRateRec>().AR1;
        group->Rec<TRateRec>().AR1 = sum;
        model.InvalidateNode(group);
    }
}

// A group's tariff is the sum of its rows', shown and stored alike. The save loop takes a group's
// sum as stored when it passes the group, before the rows below are written: after a save, written
// or refused, and after a revert the sums are set right.
void SumGroups(TreeModel& model) {
    const std::function<void(TreeNode&)> sum = [&sum](TreeNode& n) {
        if (n.ChildCount() == 0)
            return;
        Currency shown, stored;
        for (int i = 0; i < n.ChildCount(); ++i) {
            sum(*n.Child(i));
            shown = shown + n.Child(i)->Rec<TRateRec>().AR1;
            stored = stored + n.Child(i)->Rec<TRateRec>().AOldR1;
        }
        n.Rec<TRateRec>().AR1 = shown;
        n.Rec<TRateRec>().AOldR1 = stored;
    };
    for (int i = 0; i < model.RootNodeCount(); ++i)
        sum(*model.RootNode(i));
    model.InvalidateAll();
}

} // namespace

const TRegisterDesc<TRateRec>& Desc() {
    static const TRegisterDesc<TRateRec> desc = [] {
        TRegisterDesc<TRateRec> d;
        d.id = TRegisterId::Tariffs;
        d.formName = QStringLiteral("dBuildRatesForm");
        d.caption = QStringLiteral("Размер платы (тарифы)");
        d.scope = TRegisterScope::Building;
        d.columns = {
            {.caption = QStringLiteral("Услуга"),
             .width = 330,
             .fixed = true,
             .shown = [](const TRateRec& r) { return r.AFacCode + u' ' + r.AFacName; },
             .bold = [](const TRateRec& r) { return r.AChanged; }},
            {.caption = QStringLiteral("Ед.изм."),
             .width = 70,
             .alignment = Qt::AlignHCenter,
             .shown = [](const TRateRec& r) { return r.AFacEd; }},
            {.caption = QStringLiteral("Тариф (руб.)"),
             .width = 100,
             .alignment = Qt::AlignRight,
             .shown =
                 [](const TRateRec& r) {
                     return r.AR1.raw == 0 ? QString() : NumberDisplayText(r.AR1.toString());
                 },
             .bold = [](const TRateRec& r) { return r.AR1 != r.AOldR1; },
             .editor = AmountEditor(3, 99999, 0),
             .editValue = [](const TRateRec& r) { return r.AR1.raw == 0 ? QString() : r.AR1.toString(); },
             .typed = [](TRateRec& r, const QString& text) { r.AR1 = TypedAmount(text); }},
        };
        d.gridLines = true;
        d.background = [](const TRateRec& r, int) { return r.AFacType == 0 ? GroupColor : QColor(); };
        d.load = RatesQuery;
        d.record = ReadRate;
        d.shape = TTreeShape::ByDepth;
        d.levelColumn = QStringLiteral("facility_level");
        d.topLevel = 1;
        d.expanded = [](const TRateRec&, bool hasRows) { return hasRows; };
        d.differs = [](const TRateRec& r) { return r.AR1 != r.AOldR1; };
        d.stored = [](const TRateRec& r) { return r.AFacType == 1; };
        d.key = [](const TRateRec& r) { return QString::number(r.AFacID); };
        d.afterEdit = UpdateGroupSums;
        d.afterSave = SumGroups;
        d.afterRevert = SumGroups;
        d.keptRows = &BuildingRows::Tariffs();
        d.keptRow = [](const TRateRec& r, bool saved) {
            return TStoredRow{
                r.AFacID, r.AFacCode + u' ' + r.AFacName, {(saved ? r.AOldR1 : r.AR1).toString()}, {}};
        };
        d.applyTitle = QStringLiteral("Применить к домам: тарифы");
        return d;
    }();
    return desc;
}

} // namespace TariffsDesc
