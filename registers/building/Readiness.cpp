#include "Readiness.h"

#include "DataMod.h"
#include "Format.h"
#include "PassportTable.h"
#include "ReadyMeasures.h"
#include "SQLUtils.h"
#include "ShownRows.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// The card fields a disclosure needs, with their captions on the card.
const std::pair<const char*, const char*> CardFields[] = {
    {"org_full_name", "Полное наименование"},
    {"org_name", "Сокращенное наименование"},
    {"org_KPP", "КПП"},
    {"OGRN", "ОГРН"},
    {"reg_date", "Дата регистрации"},
    {"reg_organ", "Регистрационный орган"},
    {"address", "Адрес регистрации"},
    {"address_fact", "Адрес фактический"},
    {"JTL_director", "Должность руководителя"},
    {"FIO_director", "Ф.И.О. руководителя"},
    {"telephones", "Телефоны"},
    {"http", "Сайт"},
    {"email", "e-mail"},
    {"work_tyme_1", "Режим работы"},
};

// Whether a stored value counts as filled: not NULL and not blank.
QString FilledFlag(const QString& column) {
    return QStringLiteral("IF(NULLIF(TRIM(%1), '') IS NULL, '0', '1')").arg(column);
}

struct TPassportField {
    QString column;
    QString caption;
    bool text = false; // a text field, where blanks are no value
};

// The editable fields of the passport description that are columns of the building's row and can
// be left empty: a yes/no field and a field that may not be empty always hold an answer.
std::vector<TPassportField> PassportFields() {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QSqlQuery q = TDM::current()->query(Format(
        QStringLiteral("SELECT FP.field_name, FP.node_name, FP.value_kind\r\n"
                       "FROM Fields_properties FP\r\n"
                       "WHERE FP.table_id = %d AND FP.is_field = 1 AND FP.value_kind NOT IN (0, 2) AND "
                       "FP.is_notnull = 0 AND FP.is_readonly = 0 AND FP.is_insonly = 0 AND FP.is_PK = 0 AND "
                       "FP.is_calculated = 0 AND FP.table_alias = 'BL'\r\n"
                       "ORDER BY FP.node_id"),
        {PassportDescription}));
    std::vector<TPassportField> fields;
    while (q.next()) {
        const QString column = q.value(0).toString();
        if (identifier.match(column).hasMatch())
            fields.push_back({column, q.value(1).toString(), q.value(2).toInt() == 1});
    }
    return fields;
}

} // namespace

TReadyState TReadyCount::State() const {
    if (done >= total)
        return TReadyState::Complete;
    return done == 0 ? TReadyState::Empty : TReadyState::Partly;
}

int ElapsedMonths(int year, const QDate& today) {
    if (year < today.year())
        return 12;
    if (year > today.year())
        return 0;
    return today.month() - 1;
}

namespace {

// The parts of the one statement that reads the disclosure: each part's rows carry its kind, a
// HOUSEGUID (empty for a figure of the catalogue or of the organization), texts, whole numbers and
// volumes, so that the parts can be sent as one UNION and read in one round trip. The result stays
// small: counts travel as integers, the months of completion as one text of flags.
enum TPart { Stock, Orgs, Tariffs, Plan, Completion, Docs, Fees, Organization };
constexpr int TextCount = 6;
constexpr int CountCount = 6;
constexpr int VolumeCount = 1;

// A part's SELECT list: the kind, the HOUSEGUID, the texts, counts and volumes given (NULL for the
// rest and for an empty one), named for the derived table the parts are read through.
QString PartColumns(TPart part, const QString& guid, const QStringList& texts, const QStringList& counts,
                    const QStringList& volumes = {}) {
    QStringList columns{QString::number(int(part)) + QStringLiteral(" AS k"), guid + QStringLiteral(" AS g")};
    auto add = [&columns](const QStringList& given, int count, QChar prefix) {
        for (int i = 0; i < count; ++i)
            columns << (i < given.size() && !given[i].isEmpty() ? given[i] : QStringLiteral("NULL")) +
                           QStringLiteral(" AS ") + prefix + QString::number(i);
    };
    add(texts, TextCount, u't');
    add(counts, CountCount, u'n');
    add(volumes, VolumeCount, u'v');
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

// The text, count and volume columns i of a row of the statement.
QString Text(const QSqlQuery& q, int i) {
    return q.value(2 + i).toString();
}
int Count(const QSqlQuery& q, int i) {
    return q.value(2 + TextCount + i).toInt();
}
double Volume(const QSqlQuery& q, int i) {
    return q.value(2 + TextCount + CountCount + i).toDouble();
}

} // namespace

TReadiness LoadReadiness(const QString& orgINN, int year, const QDate& today) {
    TReadiness r;
    const QString inn = StrToSQL(orgINN);
    const QString y = QString::number(year);
    const int elapsed = ElapsedMonths(year, today);
    const std::vector<TPassportField> fields = PassportFields();
    auto captions = std::make_shared<QStringList>();
    for (const TPassportField& f : fields)
        *captions << f.caption;

    QStringList parts;
    // The served stock, with the filled fields of each passport as a string of flags.
    QStringList flags{QStringLiteral("''")};
    for (const TPassportField& f : fields)
        flags << (f.text ? FilledFlag(QStringLiteral("BL.") + f.column)
                         : QStringLiteral("IF(BL.%1 IS NULL, '0', '1')").arg(f.column));
    // Its functions with a service organization are counted per building: cheaper than grouping the
    // joined rows of the whole stock.
    parts << PartColumns(Stock, QStringLiteral("BL.HOUSEGUID"),
                         {QStringLiteral("BL.AOGUID"), QStringLiteral("BL.addr_town"),
                          QStringLiteral("BL.addr_street"), QStringLiteral("BL.addr_street_st"),
                          QStringLiteral("BL.addr_build"),
                          QStringLiteral("CONCAT(") + flags.join(QStringLiteral(", ")) + u')'},
                         {QStringLiteral("BL.addr_ord"),
                          QStringLiteral("(SELECT COUNT(*) FROM Serv_PD SP ") + ShownRows::AssignedOrgJoin() +
                              QStringLiteral(
                                  " WHERE SP.HOUSEGUID = BL.HOUSEGUID AND SP.function_id IN (SELECT "
                                  "SF.function_id FROM Serv_functions SF WHERE SF.function_level = 2))")}) +
                 QStringLiteral(" FROM Buildings BL WHERE BL.org_UO_inn = ") + inn;
    // The functions of the catalogue.
    parts << PartColumns(Orgs, QStringLiteral("''"), {}, {QStringLiteral("COUNT(*)")}) +
                 QStringLiteral(" FROM Serv_functions WHERE function_level = 2");
    // Leaf services with a tariff, and the leaf services of the catalogue.
    parts << PartColumns(Tariffs, QStringLiteral("RT.HOUSEGUID"), {}, {QStringLiteral("COUNT(*)")}) +
                 QStringLiteral(
                     " FROM Rates RT INNER JOIN Facilities FC ON (FC.facility_id = RT.facility_id) WHERE "
                     "RT.org_UO_inn = ") +
                 inn +
                 QStringLiteral(" AND RT.R1 <> 0 AND FC.facility_type = 1 AND FC.facility_level > 0 GROUP BY "
                                "RT.HOUSEGUID");
    parts << PartColumns(Tariffs, QStringLiteral("''"), {}, {QStringLiteral("COUNT(*)")}) +
                 QStringLiteral(" FROM Facilities WHERE facility_type = 1 AND facility_level > 0");
    // The works of the shown facilities' measures.
    const QString ofShownMeasure = QStringLiteral(
        " INNER JOIN Measures MS ON (MS.measure_id = %1.measure_id) INNER JOIN Facilities FC ON "
        "(FC.facility_id = MS.facility_id)");
    // The plan of the year: its works and their volume (works "as needed" have none).
    parts << PartColumns(Plan, QStringLiteral("PW.HOUSEGUID"), {}, {QStringLiteral("COUNT(*)")},
                         {QStringLiteral("SUM(IF(PW.PV > 0, PW.PV, 0))")}) +
                 QStringLiteral(" FROM Plan_works PW") + ofShownMeasure.arg(QStringLiteral("PW")) +
                 QStringLiteral(" WHERE PW.year = ") + y + QStringLiteral(" AND PW.org_UO_inn = ") + inn +
                 QStringLiteral(" AND ") + ShownRows::Facilities() +
                 QStringLiteral(" AND (PW.PP <> 0 OR PW.PV <> 0) GROUP BY PW.HOUSEGUID");
    // Completed works of the contractors the building's completion lists (a removed one is marked
    // deleted): a flag per month and the year's first volume.
    QStringList months;
    QStringList volumes;
    for (int m = 1; m <= 12; ++m) {
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        months
            << QStringLiteral("IF(MAX(FW.FV1_%1 <> 0 OR FW.FV2_%1 <> 0 OR FW.FS_%1 <> 0), '1', '0')").arg(mm);
        volumes << QStringLiteral("FW.FV1_%1").arg(mm);
    }
    parts << PartColumns(Completion, QStringLiteral("FW.HOUSEGUID"),
                         {QString(), QString(), QString(), QString(), QString(),
                          QStringLiteral("CONCAT(") + months.join(QStringLiteral(", ")) + u')'},
                         {}, {QStringLiteral("SUM(") + volumes.join(u'+') + u')'}) +
                 QStringLiteral(" FROM Fact_works FW") + ofShownMeasure.arg(QStringLiteral("FW")) +
                 QStringLiteral(
                     " LEFT OUTER JOIN Fact_orgs FO ON (FO.year = FW.year AND "
                     "FO.org_UO_inn = FW.org_UO_inn AND FO.HOUSEGUID = FW.HOUSEGUID AND FO.org_PD_inn = "
                     "FW.org_PD_inn) WHERE FW.year = ") +
                 y + QStringLiteral(" AND FW.org_UO_inn = ") + inn + QStringLiteral(" AND ") +
                 ShownRows::Facilities() +
                 QStringLiteral(" AND IFNULL(FO.deleted, 0) = 0 GROUP BY FW.HOUSEGUID");
    // Document groups with a document of the year, and the groups of building documents.
    parts << PartColumns(Docs, QStringLiteral("BD.HOUSEGUID"), {},
                         {QStringLiteral("COUNT(DISTINCT DC.dgroup_id)")}) +
                 QStringLiteral(
                     " FROM Build_docs BD INNER JOIN Documents DC ON (DC.doc_guid = BD.doc_guid) INNER JOIN "
                     "Doc_groups DG ON (DG.dgroup_id = DC.dgroup_id) WHERE DC.year = ") +
                 y + QStringLiteral(" AND DC.org_inn = ") + inn +
                 QStringLiteral(" AND DG.dgroup_type = 1 AND DG.dgroup_level > 0 GROUP BY BD.HOUSEGUID");
    parts << PartColumns(Docs, QStringLiteral("''"), {}, {QStringLiteral("COUNT(*)")}) +
                 QStringLiteral(" FROM Doc_groups WHERE dgroup_type = 1 AND dgroup_level > 0");
    // Fee reductions of the year.
    parts << PartColumns(Fees, QStringLiteral("RF.HOUSEGUID"), {}, {QStringLiteral("COUNT(*)")}) +
                 QStringLiteral(" FROM Reduced_fees RF ") + ShownRows::FeeCasesJoin() +
                 QStringLiteral(" WHERE RF.org_UO_inn = ") + inn + QStringLiteral(" AND ") +
                 ShownRows::FeeCasesOfYear(year) + QStringLiteral(" GROUP BY RF.HOUSEGUID");
    // The organization: its card's filled fields, its documents, photos, purchases, findings,
    // terminated contracts and the yearly notes that say something.
    QStringList card;
    for (const auto& [column, caption] : CardFields)
        card << FilledFlag(QStringLiteral("OG.") + QLatin1String(column));
    // The organization by its INN: the subqueries' own aliases may be those of the outer query.
    const QString ofOrg = QStringLiteral(" = ") + inn;
    parts
        << PartColumns(
               Organization, QStringLiteral("''"),
               {QStringLiteral("CONCAT(") + card.join(QStringLiteral(", ")) + u')',
                QStringLiteral("(SELECT GROUP_CONCAT(RN.rep_id) FROM Rep_notes RN WHERE RN.org_inn") + ofOrg +
                    QStringLiteral(" AND RN.year = ") + y + QStringLiteral(" AND TRIM(RN.rep_text) <> '')")},
               {QStringLiteral("(SELECT COUNT(DISTINCT DC.dgroup_id) FROM Documents DC INNER JOIN Doc_groups "
                               "DG ON (DG.dgroup_id = DC.dgroup_id) WHERE DC.org_inn") +
                    ofOrg + QStringLiteral(" AND DC.year = ") + y +
                    QStringLiteral(" AND DG.dgroup_type = 2 AND DG.dgroup_level > 0)"),
                QStringLiteral(
                    "(SELECT COUNT(*) FROM Doc_groups WHERE dgroup_type = 2 AND dgroup_level > 0)"),
                QStringLiteral("(SELECT COUNT(*) FROM Photos PH WHERE PH.org_inn") + ofOrg + u')',
                QStringLiteral("(SELECT COUNT(*) FROM Pur_resources PR ") + ShownRows::PurchasesJoin() +
                    QStringLiteral(" WHERE PR.org_UO_inn") + ofOrg + QStringLiteral(" AND ") +
                    ShownRows::PurchasesOfYear(year) + u')',
                QStringLiteral("(SELECT COUNT(*) FROM Bad_works BW WHERE BW.org_INN") + ofOrg +
                    QStringLiteral(" AND ") + ShownRows::FindingsOfYear(year) + u')',
                QStringLiteral("(SELECT COUNT(*) FROM Buildings BL ") + ShownRows::TerminatedJoin() +
                    QStringLiteral(" WHERE DB.org_UO_inn") + ofOrg + QStringLiteral(" AND DB.year = ") + y +
                    u')'}) +
               QStringLiteral(" FROM Organizations OG WHERE OG.org_inn = ") + inn;

    // The buildings in address order first (the other parts have no address).
    QSqlQuery q = TDM::current()->query(QStringLiteral("SELECT * FROM (\r\n") +
                                        parts.join(QStringLiteral("\r\nUNION ALL\r\n")) +
                                        QStringLiteral("\r\n) R\r\nORDER BY k, t1, t2, n0, t4"));
    QHash<QString, size_t> byGuid;
    int functions = 0, services = 0, groups = 0;
    while (q.next()) {
        const TPart part = TPart(q.value(0).toInt());
        const QString guid = q.value(1).toString();
        if (part == Stock) {
            TBuildReadiness& b = r.builds.emplace_back();
            b.build.ALevel = 1;
            b.build.AHOUSEGUID = guid;
            b.build.AAOGUID = Text(q, 0);
            b.build.AAddrTown = Text(q, 1);
            b.build.AAddrStrNm = Text(q, 2);
            b.build.AAddrStrSt = Text(q, 3);
            b.build.AAddrBuild = Text(q, 4);
            b.build.AAddrOrd = Count(q, 0);
            b.orgs.done = Count(q, 1);
            b.passportFilled = Text(q, 5);
            b.passportFields = captions;
            b.passport.total = int(fields.size());
            b.passport.done = int(b.passportFilled.count(u'1'));
            byGuid.insert(guid, r.builds.size() - 1);
            continue;
        }
        if (part == Organization) {
            TOrgReadiness& org = r.org;
            const QString filledCard = Text(q, 0);
            int i = 0;
            for (const auto& [column, caption] : CardFields) {
                ++org.card.total;
                if (filledCard.size() > i && filledCard.at(i) == u'1')
                    ++org.card.done;
                else
                    org.cardEmpty << QString::fromUtf8(caption);
                ++i;
            }
            const QStringList notes = Text(q, 1).split(u',', Qt::SkipEmptyParts);
            org.feeNote = notes.contains(QStringLiteral("1"));
            org.delNote = notes.contains(QStringLiteral("2"));
            org.findingsNote = notes.contains(QStringLiteral("3"));
            org.docs = {Count(q, 0), Count(q, 1)};
            org.photos = Count(q, 2);
            org.purchases = Count(q, 3);
            org.findings = Count(q, 4);
            org.delBuilds = Count(q, 5);
            continue;
        }
        if (guid.isEmpty()) {
            // The size of a catalogue.
            (part == Orgs ? functions : part == Tariffs ? services : groups) = Count(q, 0);
            continue;
        }
        // Figures of a building: the statement sends the buildings before them.
        const auto it = byGuid.constFind(guid);
        if (it == byGuid.constEnd())
            continue;
        TBuildReadiness& b = r.builds[*it];
        switch (part) {
        case Tariffs:
            b.tariffs.done = Count(q, 0);
            break;
        case Plan:
            b.plannedWorks = Count(q, 0);
            b.plannedVolume = Volume(q, 0);
            break;
        case Completion: {
            const QString months = Text(q, 5);
            for (int m = 1; m <= elapsed && m <= months.size(); ++m)
                b.months.done += months.at(m - 1) == u'1' ? 1 : 0;
            b.completedVolume = Volume(q, 0);
            break;
        }
        case Docs:
            b.docs.done = Count(q, 0);
            break;
        case Fees:
            b.feeCases = Count(q, 0);
            break;
        default:
            break;
        }
    }
    for (TBuildReadiness& b : r.builds) {
        b.orgs.total = functions;
        b.tariffs.total = services;
        b.docs.total = groups;
        b.months.total = elapsed;
        b.orgs.done = qMin(b.orgs.done, functions);
        b.tariffs.done = qMin(b.tariffs.done, services);
    }
    return r;
}

TBuildReadiness ReadinessTotals(const std::vector<TBuildReadiness>& builds) {
    TBuildReadiness t;
    t.isTotal = true;
    for (const TBuildReadiness& b : builds) {
        t.passport += b.passport;
        t.orgs += b.orgs;
        t.tariffs += b.tariffs;
        t.plannedWorks += b.plannedWorks;
        t.plannedVolume += b.plannedVolume;
        t.months += b.months;
        t.completedVolume += b.completedVolume;
        t.docs += b.docs;
        t.feeCases += b.feeCases;
    }
    return t;
}

TReadyCell ReadinessCell(const TBuildReadiness& b, const TOrgReadiness& org, int elapsedMonths,
                         TReadyColumn column) {
    return ReadyColumns()[size_t(column)].buildingCell(b, org, elapsedMonths);
}

TReadyCells ReadinessCells(const TBuildReadiness& b, const TOrgReadiness& org, int elapsedMonths) {
    TReadyCells cells;
    for (int c = 0; c < ReadyColumnCount; ++c)
        cells[size_t(c)] = ReadinessCell(b, org, elapsedMonths, TReadyColumn(c));
    return cells;
}

std::vector<TOrgReadyRow> OrgReadinessRows(const TOrgReadiness& org) {
    std::vector<TOrgReadyRow> rows;
    int item = 0;
    for (const TReadyMeasure& m : ReadyOrgRows())
        rows.push_back({TOrgReadyItem(item++), QString::fromUtf8(m.caption), m.orgCell(org)});
    return rows;
}
