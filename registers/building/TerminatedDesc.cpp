/*
 * Describes the register of buildings whose contracts the organization terminated in the scope's
 * year: one flat row per building, keyed by its guid. The termination reason is the only editable
 * cell. An edit writes the note back with an UPDATE of the building's Del_builds row, while AddSQL
 * and RemoveSQL insert and delete that row.
 */
#include "TerminatedDesc.h"

#include "AddrImages.h"
#include "BuildRow.h"
#include "Format.h"
#include "SQLUtils.h"
#include "ShownRows.h"

namespace TerminatedDesc {

namespace {

// The longest reason the note editor accepts.
constexpr int NoteMaxLength = 120;

QString TerminatedQuery(const TRowsScope& scope) {
    // Selects the building's address columns plus the note, filtered by the organization's INN and
    // the year and sorted by the address columns, so the list reads in address order.
    return Format(QStringLiteral("SELECT\r\n") + BuildRowColumns() +
                      QStringLiteral(",\r\n"
                                     "DB.del_note\r\n"
                                     "FROM Buildings BL\r\n") +
                      ShownRows::TerminatedJoin() +
                      QStringLiteral("\r\nWHERE DB.org_UO_INN = %s\r\n"
                                     "AND year = %d\r\n"
                                     "ORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build"),
                  {StrToSQL(scope.orgInn), scope.year});
}

TDelBuildRec ReadTerminated(const QSqlQuery& q) {
    TDelBuildRec r;
    r.ABuild = ReadBuildRow(q, 0, 1);
    // The note is read by name, so its place after the building columns does not matter.
    r.ANote = q.value(QStringLiteral("del_note")).toString();
    return r;
}

} // namespace

const TRegisterDesc<TDelBuildRec>& Desc() {
    static const TRegisterDesc<TDelBuildRec> desc = [] {
        TRegisterDesc<TDelBuildRec> d;
        d.id = TRegisterId::TerminatedContracts;
        d.formName = QStringLiteral("dDelBuildsForm");
        d.caption = QStringLiteral("Перечень домов, в отношении которых договора были расторгнуты");
        d.scope = TRegisterScope::OrganizationYear;
        d.columns = {
            {.caption = QStringLiteral("Адрес"),
             .width = 300,
             .fixed = true,
             .shown = [](const TDelBuildRec& r) { return BuildAddrText(r.ABuild); }},
            {.caption = QStringLiteral("Причина расторжения договора"),
             .width = 300,
             .shown = [](const TDelBuildRec& r) { return r.ANote; },
             .bold = [](const TDelBuildRec& r) { return r.AChanged; },
             .editor = TextEditor(NoteMaxLength),
             .typed = [](TDelBuildRec& r, const QString& text) { r.ANote = text; }},
        };
        d.rowHeight = 20;
        d.searchAllColumns = true;
        // Every row shows the same address image in the first column.
        d.icon = [](const TDelBuildRec&, int column) { return column == 0 ? AddrImage(3) : QIcon(); };
        d.load = TerminatedQuery;
        d.record = ReadTerminated;
        d.differs = [](const TDelBuildRec& r) { return r.ANote != r.AOldNote; };
        d.key = [](const TDelBuildRec& r) { return r.ABuild.AHOUSEGUID; };
        // An UPDATE changes only a row that already exists, so a building must first be added with
        // AddSQL for its note to be written.
        d.saveSQL = [](const TDelBuildRec& r, const TRowsScope& s) {
            return Format(
                QStringLiteral("UPDATE Del_builds SET del_note = %s WHERE year = %d AND org_UO_inn = %s "
                               "AND HOUSEGUID = %s "),
                {StrToSQL(r.ANote), s.year, StrToSQL(s.orgInn), StrToSQL(r.ABuild.AHOUSEGUID)});
        };
        d.expectRow = true;
        return d;
    }();
    return desc;
}

QString AddSQL(const TRowsScope& scope, const QString& guid) {
    // HOUSEGUID, org_UO_inn and year are the same three columns the UPDATE and the DELETE match
    // on.
    return MakeInsertSQL(QStringLiteral("Del_builds"), {guid, scope.orgInn, scope.year},
                         {QStringLiteral("HOUSEGUID"), QStringLiteral("org_UO_inn"), QStringLiteral("year")});
}

QString RemoveSQL(const TRowsScope& scope, const QString& guid) {
    return Format(
        QStringLiteral("DELETE FROM Del_builds WHERE HOUSEGUID = %s AND year = %d AND org_UO_inn = %s"),
        {StrToSQL(guid), scope.year, StrToSQL(scope.orgInn)});
}

} // namespace TerminatedDesc
