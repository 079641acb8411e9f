/*
 * Describes the purchased-resources register as data for the shared list, grid and editor code.
 * Resources() describes the section list, which holds every row of Com_resources. Desc() describes
 * the purchases of one organization and reporting year, read from Pur_resources joined with the
 * resource and the supplier. Editor() describes the purchase form, and InsertPurchase and
 * UpdatePurchase write it back. List() ties purchases to their resource sections. Each descriptor
 * is built once, on its first call, and then shared; CellText and List() both read Desc().
 */
#include "PurResDesc.h"

#include "DateText.h"
#include "Format.h"
#include "InspectorImages.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "TypedNumber.h"

#include <QLocale>

namespace PurResDesc {

namespace {

// RefuseWhen fixed to TPurResRec; it builds the supplier field's check, which refuses with a
// message when its condition holds.
const auto Refuse = RefuseWhen<TPurResRec>;

// A zero amount shows as an empty cell. Other amounts are formatted in the default locale with
// exactly two decimals, so 12.345 shows as 12.35, or 12,35 in a locale with a decimal comma.
QString AmountText(Currency amount) {
    if (amount.raw == 0)
        return {};
    return QLocale().toString(amount.toDouble(), 'f', 2);
}

// A field with the text of its unit label.
TEditorField<TPurResRec> WithUnit(TEditorField<TPurResRec> field,
                                  std::function<QString(const TPurResRec&)> unit) {
    // The field is taken by value, so the caller's field stays unchanged and the copy carries the
    // unit.
    field.unit = std::move(unit);
    return field;
}

// The scope is ignored, so every resource is listed whatever the organization or year.
QString ResourcesQuery(const TRowsScope&) {
    return QStringLiteral("SELECT\r\n"
                          "CR.cres_id,\r\n"
                          "CR.cres_name,\r\n"
                          "CR.cres_ed\r\n"
                          "FROM Com_resources CR");
}

// Reads by column name rather than position, so PurchasesQuery, which selects the same three CR
// columns among others, can reuse it for a purchase's resource.
TComResRec ReadResource(const QSqlQuery& q) {
    return {q.value(QStringLiteral("cres_id")).toInt(), q.value(QStringLiteral("cres_name")).toString(),
            q.value(QStringLiteral("cres_ed")).toString()};
}

// The join and the year condition come from ShownRows. The organization's INN is quoted by
// StrToSQL into the %s placeholder, and rows come sorted by supplier name.
QString PurchasesQuery(const TRowsScope& scope) {
    return Format(QStringLiteral("SELECT\r\n"
                                 "PR.pres_id,\r\n"
                                 "PR.org_SP_inn,\r\n"
                                 "OG.org_name,\r\n"
                                 "PR.doc_num,\r\n"
                                 "PR.bdate,\r\n"
                                 "PR.edate,\r\n"
                                 "CR.cres_id,\r\n"
                                 "CR.cres_name,\r\n"
                                 "CR.cres_ed,\r\n"
                                 "PR.pres_price,\r\n"
                                 "PR.pres_volume,\r\n"
                                 "PR.act_recv\r\n"
                                 "FROM Pur_resources PR\r\n") +
                      ShownRows::PurchasesJoin() + QStringLiteral("\r\nWHERE ") +
                      ShownRows::PurchasesOfYear(scope.year) +
                      QStringLiteral(" AND PR.org_UO_inn = %s\r\n"
                                     "ORDER BY OG.org_name"),
                  {StrToSQL(scope.orgInn)});
}

// Every field is read by column name from the row PurchasesQuery selects; dates go through
// VarToDateDef and amounts through StoredAmount.
TPurResRec ReadPurchase(const QSqlQuery& q) {
    TPurResRec r;
    r.APResID = q.value(QStringLiteral("pres_id")).toInt();
    r.AOrgSPINN = q.value(QStringLiteral("org_SP_inn")).toString();
    r.AOrgSPName = q.value(QStringLiteral("org_name")).toString();
    r.ADocNum = q.value(QStringLiteral("doc_num")).toString();
    r.ABDate = VarToDateDef(q.value(QStringLiteral("bdate")));
    r.AEDate = VarToDateDef(q.value(QStringLiteral("edate")));
    r.ACRes = ReadResource(q);
    r.APResPrice = StoredAmount(q.value(QStringLiteral("pres_price")));
    r.APResVolume = StoredAmount(q.value(QStringLiteral("pres_volume")));
    r.AActRecv = q.value(QStringLiteral("act_recv")).toString();
    return r;
}

// Fields and Values are parallel: column i receives value i. Both the insert and the update rely
// on this, so a column added to one must be added to the other at the same position.
const QStringList Fields{QStringLiteral("org_SP_inn"), QStringLiteral("doc_num"),
                         QStringLiteral("bdate"),      QStringLiteral("edate"),
                         QStringLiteral("pres_price"), QStringLiteral("pres_volume"),
                         QStringLiteral("act_recv")};

// Only the date part of each QDateTime is written; the time is dropped. Amounts are wrapped in a
// QVariant of their own type.
QVariantList Values(const TPurResRec& r) {
    return {r.AOrgSPINN,
            r.ADocNum,
            r.ABDate.date(),
            r.AEDate.date(),
            QVariant::fromValue(r.APResPrice),
            QVariant::fromValue(r.APResVolume),
            r.AActRecv};
}

// cres_id and org_UO_inn are put in front of both the value list and the column list, which keeps
// each pair aligned. The id that RunInsert returns becomes the record's pres_id, and with it its
// key in the grid. The function returns an empty text.
QString InsertPurchase(const TEditTarget& target, TPurResRec& r, const TPurResRec&) {
    r.APResID = int(target.RunInsert(MakeInsertSQL(
        QStringLiteral("Pur_resources"), QVariantList{r.ACRes.ACResID, target.scope.orgInn} + Values(r),
        QStringList{QStringLiteral("cres_id"), QStringLiteral("org_UO_inn")} + Fields)));
    return {};
}

// The row is matched by pres_id alone, and only the columns in Fields are set, so an update never
// changes the resource or the buyer organization.
QString UpdatePurchase(const TEditTarget& target, TPurResRec& r, const TPurResRec&) {
    target.Run(MakeUpdateSQL(QStringLiteral("Pur_resources"), QStringLiteral("pres_id = %1").arg(r.APResID),
                             Values(r), Fields),
               true);
    return {};
}

} // namespace

// The section list shares the purchases' register id and has a single column, the resource name,
// with inspector image 3 as every row's icon.
const TRegisterDesc<TComResRec>& Resources() {
    static const TRegisterDesc<TComResRec> desc = [] {
        TRegisterDesc<TComResRec> d;
        d.id = TRegisterId::Purchases;
        d.gridName = QStringLiteral("VST2");
        d.columns = {{.caption = QStringLiteral("Раздел"), .width = 250, .shown = [](const TComResRec& r) {
                          return r.ACResName;
                      }}};
        d.icon = [](const TComResRec&, int) { return InspectorImage(3); };
        d.load = ResourcesQuery;
        d.record = ReadResource;
        return d;
    }();
    return desc;
}

// The purchase rows are scoped by organization and year, and each row is keyed by its pres_id as
// text.
const TRegisterDesc<TPurResRec>& Desc() {
    static const TRegisterDesc<TPurResRec> desc = [] {
        TRegisterDesc<TPurResRec> d;
        d.id = TRegisterId::Purchases;
        d.formName = QStringLiteral("dPurResForm");
        d.caption = QStringLiteral("Документы");
        d.scope = TRegisterScope::OrganizationYear;
        d.columns = {
            {.caption = QStringLiteral("Поставщик"),
             .width = 260,
             .fixed = true,
             .shown = [](const TPurResRec& r) { return r.AOrgSPName; }},
            {.caption = QStringLiteral("Номер договора"),
             .width = 160,
             .shown = [](const TPurResRec& r) { return r.ADocNum; }},
            {.caption = QStringLiteral("Начало действия"),
             .width = 70,
             .alignment = Qt::AlignCenter,
             .shown = [](const TPurResRec& r) { return LocaleDateText(r.ABDate); }},
            {.caption = QStringLiteral("Окончание действия"),
             .width = 70,
             .alignment = Qt::AlignCenter,
             .shown = [](const TPurResRec& r) { return LocaleDateText(r.AEDate); }},
            {.caption = QStringLiteral("Ед. изм."),
             .width = 80,
             .alignment = Qt::AlignCenter,
             .shown = [](const TPurResRec& r) { return r.ACRes.ACResEd; }},
            {.caption = QStringLiteral("Тариф, руб."),
             .width = 80,
             .alignment = Qt::AlignRight,
             .shown = [](const TPurResRec& r) { return AmountText(r.APResPrice); }},
            {.caption = QStringLiteral("Объем"),
             .width = 90,
             .alignment = Qt::AlignRight,
             .shown = [](const TPurResRec& r) { return AmountText(r.APResVolume); }},
            {.caption = QStringLiteral("Реквизиты нормативно-правовых актов, которыми установлены тарифы"),
             .width = 300,
             .shown = [](const TPurResRec& r) { return r.AActRecv; }},
        };
        d.load = PurchasesQuery;
        d.record = ReadPurchase;
        d.key = [](const TPurResRec& r) { return QString::number(r.APResID); };
        d.deleteQuestion = [](const TPurResRec&) { return QStringLiteral("Удалить запись?"); };
        // The delete also requires the scope's organization as buyer, so a pres_id that belongs to
        // another organization deletes nothing.
        d.deleteSQL = [](const TPurResRec& r, const TRowsScope& s) {
            return Format(QStringLiteral("DELETE FROM Pur_resources WHERE pres_id = %d AND org_UO_inn = %s"),
                          {r.APResID, StrToSQL(s.orgInn)});
        };
        return d;
    }();
    return desc;
}

// A column outside the grid gives an empty text. With the eight columns above, column 8 or -1
// returns "" instead of indexing past the vector.
QString CellText(const TPurResRec& r, int column) {
    const auto& columns = Desc().columns;
    return column >= 0 && size_t(column) < columns.size() ? columns[size_t(column)].shown(r) : QString();
}

// Every required field carries its refusal text. Price and volume are entered with three decimals,
// up to 999999 and 100000000. The volume and the act carry no refusal text, and the act takes at
// most 160 characters.
const TEditorDesc<TPurResRec>& Editor() {
    static const TEditorDesc<TPurResRec> desc = [] {
        TEditorDesc<TPurResRec> d;
        d.formName = QStringLiteral("ePurResForm");
        d.captionOf = [](const TPurResRec& r) { return r.ACRes.ACResName; };
        const TFieldLook supplier{.name = QStringLiteral("edOrgSP"),
                                  .caption = QStringLiteral("Поставщик"),
                                  .kind = TFieldKind::Lookup,
                                  .minimumWidth = 320,
                                  .buttonName = QStringLiteral("btnOrgSP")};
        const TFieldLook price{.name = QStringLiteral("edPrice"),
                               .caption = QStringLiteral("Тариф"),
                               .kind = TFieldKind::Amount,
                               .decimals = 3,
                               .maximum = 999999,
                               .unitName = QStringLiteral("lbPriceEd")};
        const TFieldLook volume{.name = QStringLiteral("edVolume"),
                                .caption = QStringLiteral("Закупаемый объем"),
                                .kind = TFieldKind::Amount,
                                .decimals = 3,
                                .maximum = 100000000,
                                .unitName = QStringLiteral("lbVolumeEd")};
        const TFieldLook act{.name = QStringLiteral("edActRecv"),
                             .caption = QStringLiteral("Реквизиты прав. акта"),
                             .kind = TFieldKind::Memo,
                             .maxLength = 160,
                             .fixedHeight = 60};
        // The supplier field has a getter and an empty setter, because its value comes from the
        // form's button. It refuses only when no supplier INN has been chosen.
        d.fields = {
            // The supplier is picked by the editor's button (TePurResForm).
            {supplier,
             [](const TPurResRec& r) { return r.AOrgSPName; },
             {},
             Refuse([](const TPurResRec& r) { return r.AOrgSPINN.isEmpty(); },
                    QStringLiteral("Не указан поставщик услуги"))},
            TextField<TPurResRec>({.name = QStringLiteral("edDocNum"),
                                   .caption = QStringLiteral("№ договора"),
                                   .maxLength = 30},
                                  &TPurResRec::ADocNum, QStringLiteral("Не введен номер документа")),
            DateField<TPurResRec>(
                {.name = QStringLiteral("edBDate"), .caption = QStringLiteral("Начало действия")},
                &TPurResRec::ABDate, QStringLiteral("Не введена дата начала действия")),
            DateField<TPurResRec>(
                {.name = QStringLiteral("edEDate"), .caption = QStringLiteral("Окончание действия")},
                &TPurResRec::AEDate, QStringLiteral("Не введена дата окончания действия")),
            WithUnit(
                AmountField<TPurResRec>(price, &TPurResRec::APResPrice, QStringLiteral("Не введен тариф")),
                [](const TPurResRec& r) { return QStringLiteral("руб./") + r.ACRes.ACResEd; }),
            WithUnit(AmountField<TPurResRec>(volume, &TPurResRec::APResVolume),
                     [](const TPurResRec& r) { return r.ACRes.ACResEd; }),
            TextField<TPurResRec>(act, &TPurResRec::AActRecv),
        };
        // A new purchase opens on the supplier, which it must have; an edit opens on the price.
        d.insertFocus = QStringLiteral("edOrgSP");
        d.editFocus = QStringLiteral("edPrice");
        d.insert = InsertPurchase;
        d.update = UpdatePurchase;
        return d;
    }();
    return desc;
}

// Each section is a resource, and every section may hold rows. A purchase goes under the section
// whose ACResID equals its resource's id.
const TListDesc<TPurResRec, TComResRec>& List() {
    static const TListDesc<TPurResRec, TComResRec> list = [] {
        TListDesc<TPurResRec, TComResRec> l;
        l.rows = &Desc();
        l.insertCommand = "actPurResIns";
        l.editCommand = "actPurResEdt";
        l.deleteCommand = "actPurResDel";
        l.editOnDoubleClick = true;
        // A new purchase is valid for the reporting year.
        l.newRecord = [](const TEditTarget& target, const TComResRec* resource) {
            TPurResRec r;
            if (resource)
                r.ACRes = *resource;
            const int year = target.scope.year;
            r.ABDate = QDateTime(QDate(year, 1, 1), QTime(0, 0));
            r.AEDate = QDateTime(QDate(year, 12, 31), QTime(0, 0));
            return r;
        };
        l.sections = &Resources();
        l.labelName = QStringLiteral("lbResName");
        l.sectionLabel = [](const TComResRec& s) { return s.ACResName; };
        l.holdsRows = [](const TComResRec&) { return true; };
        l.inSection = [](const TPurResRec& r, const TComResRec& s) { return r.ACRes.ACResID == s.ACResID; };
        return l;
    }();
    return list;
}

} // namespace PurResDesc
