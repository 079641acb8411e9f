/*
 * Describes the register of an organization's findings of poor work for one year, its editor, and
 * the statements that link buildings and files to a finding. The list loads in two statements: the
 * findings, and all their linked buildings at once, matched back to their finding by bwork_id.
 * Each building becomes a level-1 copy of its finding's record carrying the building, so every row
 * holds the finding's id. The editor writes the six fields in Fields through the same-ordered
 * Values. File fields are written only by the file statements at the end, never by insert or
 * update.
 */
#include "FindingsDesc.h"

#include "AddrImages.h"
#include "BuildRow.h"
#include "DateText.h"
#include "Format.h"
#include "SQLUtils.h"
#include "ShownRows.h"

#include <QApplication>
#include <QStyle>

namespace FindingsDesc {

namespace {

// The background of finding rows; building rows keep the default colour.
const QColor FindingBackground(234, 244, 251);
const auto Refuse = RefuseWhen<TBadWorkRec>;

// Fills the two flag columns: "+" when set, an empty cell otherwise.
QString Mark(bool set) {
    return set ? QStringLiteral("+") : QString();
}

// The organization's INN is quoted by StrToSQL into %s, and the year condition from ShownRows is
// appended after AND. Newest documents come first. ReadFinding reads the columns by name, so their
// order here does not matter.
QString FindingsQuery(const TRowsScope& scope) {
    return Format(QStringLiteral("SELECT\r\n"
                                 "BW.bwork_id,\r\n"
                                 "BW.doc_name,\r\n"
                                 "BW.doc_num,\r\n"
                                 "BW.doc_date,\r\n"
                                 "BW.doc_note,\r\n"
                                 "BW.doc_guid,\r\n"
                                 "BW.file_name,\r\n"
                                 "BW.file_ext,\r\n"
                                 "BW.file_size,\r\n"
                                 "BW.adm_case,\r\n"
                                 "BW.eliminated\r\n"
                                 "FROM Bad_works BW\r\n"
                                 "WHERE BW.org_inn = %s AND ") +
                      ShownRows::FindingsOfYear(scope.year) + QStringLiteral("\r\nORDER BY BW.doc_date DESC"),
                  {StrToSQL(scope.orgInn)});
}

// The buildings of all the findings of the year in one statement.
QString BuildingsQuery(const TRowsScope& scope) {
    // Uses the same WHERE as FindingsQuery so that the buildings match exactly the findings
    // listed. bwork_id comes first because it is the column each building row is hung under
    // (aboveColumn). The inner joins mean a finding with no linked building simply gets no rows
    // here.
    return Format(QStringLiteral("SELECT\r\nBB.bwork_id,\r\n") + BuildRowColumns() +
                      QStringLiteral("\r\nFROM Buildings BL\r\n"
                                     "INNER JOIN Bworks_builds BB ON (BL.HOUSEGUID = BB.HOUSEGUID)\r\n"
                                     "INNER JOIN Bad_works BW ON (BW.bwork_id = BB.bwork_id)\r\n"
                                     "WHERE BW.org_inn = %s AND ") +
                      ShownRows::FindingsOfYear(scope.year) +
                      QStringLiteral("\r\nORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build"),
                  {StrToSQL(scope.orgInn)});
}

// Fills only the finding's own fields. ALevel and ABuild stay as constructed; only BuildingRow
// sets them.
TBadWorkRec ReadFinding(const QSqlQuery& q) {
    TBadWorkRec r;
    r.ABWorkID = q.value(QStringLiteral("bwork_id")).toInt();
    r.ADocName = q.value(QStringLiteral("doc_name")).toString();
    r.ADocNum = q.value(QStringLiteral("doc_num")).toString();
    r.ADocDate = VarToDateDef(q.value(QStringLiteral("doc_date")));
    r.ADocNote = q.value(QStringLiteral("doc_note")).toString();
    r.ADocGUID = q.value(QStringLiteral("doc_guid")).toString();
    r.AFileName = q.value(QStringLiteral("file_name")).toString();
    r.AFileExt = q.value(QStringLiteral("file_ext")).toString();
    r.AFileSize = q.value(QStringLiteral("file_size")).toInt();
    r.AAdmCase = VarToBoolDef(q.value(QStringLiteral("adm_case")));
    r.AElim = VarToBoolDef(q.value(QStringLiteral("eliminated")));
    return r;
}

// Pairs by position with Values: a field added here needs its value at the same place there.
// org_INN is added only on insert, and the file columns are left out entirely.
const QStringList Fields{QStringLiteral("doc_name"), QStringLiteral("doc_num"),
                         QStringLiteral("doc_date"), QStringLiteral("doc_note"),
                         QStringLiteral("adm_case"), QStringLiteral("eliminated")};

// The document date is written as a date only; its time part is dropped.
QVariantList Values(const TBadWorkRec& r) {
    return {r.ADocName, r.ADocNum, r.ADocDate.date(), r.ADocNote, r.AAdmCase, r.AElim};
}

// Prepends org_INN to both lists so they stay paired, and stamps the scope's INN on the record.
// The id returned by RunInsert becomes the record's bwork_id. The third argument is not used.
QString InsertFinding(const TEditTarget& target, TBadWorkRec& r, const TBadWorkRec&) {
    r.AOrgINN = target.scope.orgInn;
    r.ABWorkID = int(target.RunInsert(MakeInsertSQL(QStringLiteral("Bad_works"),
                                                    QVariantList{target.scope.orgInn} + Values(r),
                                                    QStringList{QStringLiteral("org_INN")} + Fields)));
    return {};
}

// Updates by bwork_id alone; the organization is not part of the condition.
QString UpdateFinding(const TEditTarget& target, TBadWorkRec& r, const TBadWorkRec&) {
    target.Run(MakeUpdateSQL(QStringLiteral("Bad_works"), QStringLiteral("bwork_id = %1").arg(r.ABWorkID),
                             Values(r), Fields),
               true);
    return {};
}

} // namespace

// Keeps the finding's id and fields, so the building row's key and any statement built from it
// still refer to the finding.
TBadWorkRec BuildingRow(const TBadWorkRec& finding, const TBuildRec& build) {
    TBadWorkRec r = finding;
    r.ALevel = 1;
    r.ABuild = build;
    return r;
}

// Building rows show only their address, in column 0. For a finding, column 0 reads, for example,
// "Акт №5 от " followed by the date. Column 4 is name.ext, or empty when no file name is set. Any
// other column is empty.
QString CellText(const TBadWorkRec& r, int column) {
    if (r.ALevel == 1)
        return column == 0 ? BuildAddrText(r.ABuild) : QString();
    switch (column) {
    case 0:
        return r.ADocName + QStringLiteral(" №") + r.ADocNum + QStringLiteral(" от ") +
               LocaleDateText(r.ADocDate);
    case 1:
        return r.ADocNote;
    case 2:
        return Mark(r.AAdmCase);
    case 3:
        return Mark(r.AElim);
    case 4:
        return r.AFileName.isEmpty() ? QString() : r.AFileName + u'.' + r.AFileExt;
    }
    return {};
}

// Built once on first call and shared after that. Findings load through load/record; buildings
// load through loadBelow/below and are placed under the finding whose bwork_id matches.
const TRegisterDesc<TBadWorkRec>& Desc() {
    static const TRegisterDesc<TBadWorkRec> desc = [] {
        TRegisterDesc<TBadWorkRec> d;
        d.id = TRegisterId::Findings;
        d.formName = QStringLiteral("dBadWorksForm");
        d.caption = QStringLiteral("Факты выявления ненадлежащего качества работ");
        d.scope = TRegisterScope::OrganizationYear;
        // Makes a column's shown function from CellText, capturing the column number.
        const auto cell = [](int column) {
            return [column](const TBadWorkRec& r) { return CellText(r, column); };
        };
        d.columns = {
            {.caption = QStringLiteral("Документ, адрес"), .width = 300, .fixed = true, .shown = cell(0)},
            {.caption = QStringLiteral("Описание"), .width = 300, .shown = cell(1)},
            {.caption = QStringLiteral("Администранивная ответственность"),
             .width = 80,
             .alignment = Qt::AlignCenter,
             .shown = cell(2)},
            {.caption = QStringLiteral("Устранено"),
             .width = 80,
             .alignment = Qt::AlignCenter,
             .shown = cell(3)},
            {.caption = QStringLiteral("Файл"), .width = 300, .shown = cell(4)},
        };
        d.gridLines = true;
        d.rowHeight = 20;
        d.searchAllColumns = true;
        // Only column 0 has an icon: a file icon on findings, and the address image on buildings.
        d.icon = [](const TBadWorkRec& r, int column) {
            if (column != 0)
                return QIcon();
            return r.ALevel == 0 ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : AddrImage(3);
        };
        d.background = [](const TBadWorkRec& r, int) { return r.ALevel == 0 ? FindingBackground : QColor(); };
        d.load = FindingsQuery;
        d.record = ReadFinding;
        d.loadBelow = BuildingsQuery;
        d.aboveColumn = QStringLiteral("bwork_id");
        d.below = [](const QSqlQuery& q, const TBadWorkRec& finding) {
            return BuildingRow(finding, ReadBuildRow(q, 1, 1));
        };
        // Keys look like "17" for a finding and "17/<HOUSEGUID>" for a building under it. The same
        // building under two findings therefore gets two distinct keys.
        d.key = [](const TBadWorkRec& r) {
            const QString id = QString::number(r.ABWorkID);
            return r.ALevel == 0 ? id : id + u'/' + r.ABuild.AHOUSEGUID;
        };
        // The question quotes the finding's description, not its document name.
        d.deleteQuestion = [](const TBadWorkRec& r) {
            return Format(QStringLiteral("Удалить запись \"%s\"?"), {r.ADocNote});
        };
        // Deletes by id, limited to the current organization as a second guard.
        d.deleteSQL = [](const TBadWorkRec& r, const TRowsScope& s) {
            return Format(QStringLiteral("DELETE FROM Bad_works WHERE bwork_id = %d AND org_INN = %s"),
                          {r.ABWorkID, StrToSQL(s.orgInn)});
        };
        return d;
    }();
    return desc;
}

// Fields appear in this order. besidePrevious places the number and date on the document name's
// line, and the two flags on one line. Each text field and the date refuse an empty value with
// their message; the check boxes have none.
const TEditorDesc<TBadWorkRec>& Editor() {
    static const TEditorDesc<TBadWorkRec> desc = [] {
        TEditorDesc<TBadWorkRec> d;
        d.formName = QStringLiteral("eBadWorkForm");
        d.caption = QStringLiteral("Факт выявления ненадлежащего качества услуг и работ ");
        d.fields = {
            TextField<TBadWorkRec>({.name = QStringLiteral("edDocName"),
                                    .caption = QStringLiteral("Документ"),
                                    .kind = TFieldKind::TextChoice,
                                    .maxLength = 60,
                                    .items = {QStringLiteral("Акт"), QStringLiteral("Постановление"),
                                              QStringLiteral("Предписание")}},
                                   &TBadWorkRec::ADocName,
                                   QStringLiteral("Не введено наименование документа")),
            TextField<TBadWorkRec>({.name = QStringLiteral("edDocNum"),
                                    .caption = QStringLiteral("№"),
                                    .maxLength = 30,
                                    .besidePrevious = true},
                                   &TBadWorkRec::ADocNum, QStringLiteral("Не введен номер документа")),
            // The date files the finding under its reporting year: without one it would be listed
            // nowhere.
            DateField<TBadWorkRec>({.name = QStringLiteral("edDocDate"),
                                    .caption = QStringLiteral("от"),
                                    .besidePrevious = true},
                                   &TBadWorkRec::ADocDate, QStringLiteral("Не введена дата документа")),
            TextField<TBadWorkRec>({.name = QStringLiteral("edDocNote"),
                                    .caption = QStringLiteral("Описание факта"),
                                    .kind = TFieldKind::Memo,
                                    .maxLength = 120,
                                    .fixedHeight = 70,
                                    .captionAbove = true},
                                   &TBadWorkRec::ADocNote, QStringLiteral("Не введено описание факта")),
            CheckField<TBadWorkRec>(
                {.name = QStringLiteral("edAdmCase"), .caption = QStringLiteral("Административное дело")},
                &TBadWorkRec::AAdmCase),
            CheckField<TBadWorkRec>({.name = QStringLiteral("edElim"),
                                     .caption = QStringLiteral("Замечание устранены"),
                                     .besidePrevious = true},
                                    &TBadWorkRec::AElim),
        };
        // The document name takes focus both when creating and when editing.
        d.insertFocus = QStringLiteral("edDocName");
        d.editFocus = QStringLiteral("edDocName");
        d.insert = InsertFinding;
        d.update = UpdateFinding;
        return d;
    }();
    return desc;
}

// Binds the register to its insert, edit and delete commands by action name.
const TListDesc<TBadWorkRec>& List() {
    static const TListDesc<TBadWorkRec> list = [] {
        TListDesc<TBadWorkRec> l;
        l.rows = &Desc();
        l.insertCommand = "actBWorkIns";
        l.editCommand = "actBWorkEdt";
        l.deleteCommand = "actBWorkDel";
        // A new finding is dated today at midnight, so by default it falls in the current year.
        l.newRecord = [](const TEditTarget&, const TNoSection*) {
            TBadWorkRec r;
            r.ADocDate = QDateTime(QDate::currentDate(), QTime(0, 0));
            return r;
        };
        l.newRowsFirst = true;
        // Building rows are the ones that show their finding. takeAbove rebuilds such a row from
        // the given finding while keeping its own building.
        l.showsAbove = [](const TBadWorkRec& r) { return r.ALevel == 1; };
        l.takeAbove = [](TBadWorkRec& below, const TBadWorkRec& above) {
            below = BuildingRow(above, below.ABuild);
        };
        return l;
    }();
    return list;
}

// The id goes in unquoted as %d; the GUID is quoted by StrToSQL.
QString LinkSQL(qint32 bworkId, const QString& guid) {
    return Format(QStringLiteral("INSERT INTO Bworks_builds (bwork_id, HOUSEGUID) VALUES (%d,%s)"),
                  {bworkId, StrToSQL(guid)});
}

QString UnlinkSQL(qint32 bworkId, const QString& guid) {
    return Format(QStringLiteral("DELETE FROM Bworks_builds WHERE HOUSEGUID = %s AND bwork_id = %d"),
                  {StrToSQL(guid), bworkId});
}

// Sets all four file fields at once, by id only.
QString FileSQL(qint32 bworkId, const QString& guid, const QString& name, const QString& ext, qint32 size) {
    return Format(
        QStringLiteral("UPDATE Bad_works SET doc_guid = %s, file_name = %s, file_ext = %s, file_size = %d "
                       "WHERE bwork_id = %d"),
        {StrToSQL(guid), StrToSQL(name), StrToSQL(ext), size, bworkId});
}

// Clears the file fields only while doc_guid still equals the record's GUID. If the finding
// already points at another file, the statement changes nothing.
QString ReleaseFileSQL(const TBadWorkRec& finding, const QString& orgINN) {
    return Format(QStringLiteral("UPDATE Bad_works SET doc_guid = '', file_name = '', file_ext = '', "
                                 "file_size = 0 WHERE bwork_id = %d AND org_INN = %s AND doc_guid = %s"),
                  {finding.ABWorkID, StrToSQL(orgINN), StrToSQL(finding.ADocGUID)});
}

// Restores the file fields from the record only while the finding has no file (doc_guid empty), so
// a file attached meanwhile is not overwritten.
QString TakeBackFileSQL(const TBadWorkRec& finding) {
    return Format(QStringLiteral("UPDATE Bad_works SET doc_guid = %s, file_name = %s, file_ext = %s, "
                                 "file_size = %d WHERE bwork_id = %d AND doc_guid = ''"),
                  {StrToSQL(finding.ADocGUID), StrToSQL(finding.AFileName), StrToSQL(finding.AFileExt),
                   finding.AFileSize, finding.ABWorkID});
}

} // namespace FindingsDesc
