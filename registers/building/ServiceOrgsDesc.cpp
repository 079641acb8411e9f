/*
 * Describes the service-organizations register of a building as a tree of catalogue functions
 * linked by parent id, with the assigned organization shown and edited on the level-2 rows. The
 * first load joins the whole catalogue with the building's assignments. A reload runs only the
 * assignment query and writes each row, matched by function_id, through ReadAssigned. Only level-2
 * rows are stored, and a row differs when its INN differs from the old one.
 */
#include "ServiceOrgsDesc.h"

#include "BuildingRows.h"
#include "Format.h"
#include "InspectorImages.h"
#include "SQLUtils.h"
#include "ShownRows.h"

namespace ServiceOrgsDesc {

namespace {

// The organization (INN, name) assigned to each function of the building.
QString AssignedQuery(const TRowsScope& scope) {
    // Format fills the single %s with the quoted building guid.
    return Format(QStringLiteral("SELECT SP.function_id, SP.org_PD_INN, OG.org_name FROM Serv_PD SP ") +
                      ShownRows::AssignedOrgJoin() + QStringLiteral(" WHERE HOUSEGUID = %s"),
                  {StrToSQL(scope.guid)});
}

// The whole catalogue, every level of it, with the building's organizations in one statement, in
// the order of the functions' ids.
QString CatalogueQuery(const TRowsScope& scope) {
    // The left outer join keeps every function; a function with no organization in this building
    // comes back with null org columns.
    return QStringLiteral("SELECT\r\n"
                          "SF.function_id,\r\n"
                          "SF.parent_id,\r\n"
                          "SF.function_name,\r\n"
                          "SF.function_level,\r\n"
                          "BO.org_PD_INN,\r\n"
                          "BO.org_name\r\n"
                          "FROM Serv_functions SF\r\n"
                          "LEFT OUTER JOIN (") +
           AssignedQuery(scope) +
           QStringLiteral(") BO ON (BO.function_id = SF.function_id)\r\n"
                          "ORDER BY SF.function_id");
}

void ReadAssigned(TServOrgRec& r, const QSqlRecord& values) {
    // An empty record, as when a reload finds no assignment for the row, clears both the INN and
    // the name.
    r.AOrgINN = values.isEmpty() ? QString() : values.value(QStringLiteral("org_PD_INN")).toString();
    r.AOrgName = values.isEmpty() ? QString() : values.value(QStringLiteral("org_name")).toString();
}

TServOrgRec ReadFunction(const QSqlQuery& q) {
    TServOrgRec r;
    r.AServID = q.value(QStringLiteral("function_id")).toInt();
    r.AParentID = q.value(QStringLiteral("parent_id")).toInt();
    r.AServName = q.value(QStringLiteral("function_name")).toString();
    r.ALevel = static_cast<quint16>(q.value(QStringLiteral("function_level")).toUInt());
    // Only level-2 functions carry an organization, and only when the join found one; other rows
    // keep empty organization fields.
    if (r.ALevel == 2 && !q.value(QStringLiteral("org_PD_INN")).isNull())
        ReadAssigned(r, q.record());
    return r;
}

} // namespace

const TRegisterDesc<TServOrgRec>& Desc() {
    // Built once on the first call and shared by every window of this register.
    static const TRegisterDesc<TServOrgRec> desc = [] {
        TRegisterDesc<TServOrgRec> d;
        d.id = TRegisterId::ServiceOrgs;
        d.formName = QStringLiteral("dBuildOrgsForm");
        d.caption = QStringLiteral("Обслуживающие организации");
        d.scope = TRegisterScope::Building;
        const auto changed = [](const TServOrgRec& r) { return r.AChanged; };
        d.columns = {
            {.caption = QStringLiteral("Услуга"),
             .width = 310,
             .fixed = true,
             .shown = [](const TServOrgRec& r) { return r.AServName; },
             .bold = changed},
            {.caption = QStringLiteral("Организация"),
             .width = 200,
             .shown = [](const TServOrgRec& r) { return r.AOrgName; },
             .bold = changed,
             .editor = OrganizationEditor(),
             .editValue = [](const TServOrgRec& r) { return r.AOrgINN; },
             .editText = [](const TServOrgRec& r) { return r.AOrgName; },
             // The lookup returns "INN|name"; empty INN and name clear the cell.
             .typed =
                 [](TServOrgRec& r, const QString& text) {
                     // Splits at the first bar. "123|Name" sets INN "123" and name "Name", "|"
                     // empties both, and text without a bar leaves the row as it was.
                     const qsizetype bar = text.indexOf(u'|');
                     if (bar < 0)
                         return;
                     r.AOrgINN = text.left(bar);
                     r.AOrgName = text.mid(bar + 1);
                 }},
        };
        d.gridLines = true;
        d.icon = [](const TServOrgRec& r, int column) {
            // Only the service column carries an image, chosen by the function's level.
            return column == 0 ? InspectorImage(r.ALevel) : QIcon();
        };
        d.load = CatalogueQuery;
        d.record = ReadFunction;
        d.shape = TTreeShape::ByParentId;
        d.idColumn = QStringLiteral("function_id");
        d.parentColumn = QStringLiteral("parent_id");
        // Only the top level opens on load; the second argument is ignored.
        d.expanded = [](const TServOrgRec& r, bool) { return r.ALevel == 0; };
        d.reload = AssignedQuery;
        d.reloadKeyColumn = QStringLiteral("function_id");
        d.reloaded = ReadAssigned;
        // Only the INN decides a change, so a new name under the same INN does not count as one.
        d.differs = [](const TServOrgRec& r) { return r.AOrgINN != r.AOldOrgINN; };
        d.stored = [](const TServOrgRec& r) { return r.ALevel == 2; };
        d.key = [](const TServOrgRec& r) { return QString::number(r.AServID); };
        d.keptRows = &BuildingRows::ServiceOrgs();
        d.keptRow = [](const TServOrgRec& r, bool saved) {
            // With saved set, the kept row takes the old INN and name; otherwise it takes the
            // current ones.
            return TStoredRow{r.AServID,
                              r.AServName,
                              {saved ? r.AOldOrgINN : r.AOrgINN},
                              {saved ? r.AOldOrgName : r.AOrgName}};
        };
        d.applyTitle = QStringLiteral("Применить к домам: обслуживающие организации");
        return d;
    }();
    return desc;
}

} // namespace ServiceOrgsDesc
