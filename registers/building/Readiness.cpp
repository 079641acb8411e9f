#include "Readiness.h"

#include "BuildRow.h"
#include "DataMod.h"
#include "Format.h"
#include "SQLUtils.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

constexpr int PassportTableID = 1;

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
};

// The editable fields of the passport description that are columns of the building's row and can
// be left empty: a yes/no field and a field that may not be empty always hold an answer.
std::vector<TPassportField> PassportFields() {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QSqlQuery q = TDM::current()->query(Format(
        QStringLiteral("SELECT FP.field_name, FP.node_name\r\n"
                       "FROM Fields_properties FP\r\n"
                       "WHERE FP.table_id = %d AND FP.is_field = 1 AND FP.value_kind NOT IN (0, 2) AND "
                       "FP.is_notnull = 0 AND FP.is_readonly = 0 AND FP.is_insonly = 0 AND FP.is_PK = 0 AND "
                       "FP.is_calculated = 0 AND FP.table_alias = 'BL'\r\n"
                       "ORDER BY FP.node_id"),
        {PassportTableID}));
    std::vector<TPassportField> fields;
    while (q.next()) {
        const QString column = q.value(0).toString();
        if (identifier.match(column).hasMatch())
            fields.push_back({column, q.value(1).toString()});
    }
    return fields;
}

// Runs a grouped statement whose rows are (HOUSEGUID, values…) and hands each row to `row`. A row
// with an empty HOUSEGUID carries the catalogue's size, returned.
template <class F> int ForEachBuilding(const QString& sql, F row) {
    QSqlQuery q = TDM::current()->query(sql);
    int catalogue = 0;
    while (q.next()) {
        const QString guid = q.value(0).toString();
        if (guid.isEmpty())
            catalogue = q.value(1).toInt();
        else
            row(guid, q);
    }
    return catalogue;
}

QString CountText(const TReadyCount& c) {
    return Format(QStringLiteral("%d из %d"), {c.done, c.total});
}

double Share(const TReadyCount& c) {
    return c.total > 0 ? double(c.done) / c.total : 1.0;
}

TReadyCell PresenceCell(int count, const QString& countText, bool note, const QString& missing) {
    if (count > 0)
        return {Format(countText, {count}), TReadyState::Complete, 2.0 + count, {}};
    if (note)
        return {QStringLiteral("примечание"), TReadyState::Complete, 1.0, {}};
    return {QStringLiteral("нет"), TReadyState::Empty, 0.0, missing};
}

TReadyCell CountCell(const TReadyCount& c, const QString& missing) {
    TReadyCell cell{CountText(c), c.State(), Share(c), {}};
    if (c.done < c.total)
        cell.hint = Format(missing, {c.total - c.done});
    return cell;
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

TReadiness LoadReadiness(const QString& orgINN, int year, const QDate& today) {
    TReadiness r;
    const QString inn = StrToSQL(orgINN);
    const int elapsed = ElapsedMonths(year, today);

    // The served stock with the filled fields of each passport as a string of flags.
    const std::vector<TPassportField> fields = PassportFields();
    QStringList flags{QStringLiteral("''")};
    for (const TPassportField& f : fields)
        flags << FilledFlag(QStringLiteral("BL.") + f.column);
    QSqlQuery q = TDM::current()->query(
        QStringLiteral("SELECT\r\n") + BuildRowColumns() + QStringLiteral(",\r\nCONCAT(") +
        flags.join(QStringLiteral(", ")) +
        QStringLiteral(") AS filled\r\nFROM Buildings BL\r\nWHERE BL.org_UO_inn = ") + inn +
        QStringLiteral("\r\nORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, "
                       "BL.addr_build"));
    QHash<QString, size_t> byGuid;
    while (q.next()) {
        TBuildReadiness& b = r.builds.emplace_back();
        b.build = ReadBuildRow(q, 0, 1);
        const QString filled = q.value(7).toString();
        b.passport.total = int(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            if (filled.size() > qsizetype(i) && filled.at(qsizetype(i)) == u'1')
                ++b.passport.done;
            else
                b.passportEmpty << fields[i].caption;
        }
        byGuid.insert(b.build.AHOUSEGUID, r.builds.size() - 1);
    }
    auto building = [&](const QString& guid) -> TBuildReadiness* {
        const auto it = byGuid.constFind(guid);
        return it == byGuid.constEnd() ? nullptr : &r.builds[*it];
    };

    const int functions = ForEachBuilding(
        Format(QStringLiteral("SELECT SP.HOUSEGUID, COUNT(*)\r\n"
                              "FROM Serv_PD SP\r\n"
                              "INNER JOIN Buildings BL ON (BL.HOUSEGUID = SP.HOUSEGUID)\r\n"
                              "INNER JOIN Serv_functions SF ON (SF.function_id = SP.function_id)\r\n"
                              "WHERE BL.org_UO_inn = %s AND SF.function_level = 2 AND SP.org_PD_INN <> ''\r\n"
                              "GROUP BY SP.HOUSEGUID\r\n"
                              "UNION ALL SELECT '', COUNT(*) FROM Serv_functions WHERE function_level = 2"),
               {inn}),
        [&](const QString& guid, const QSqlQuery& row) {
            if (TBuildReadiness* b = building(guid))
                b->orgs.done = row.value(1).toInt();
        });

    const int services = ForEachBuilding(
        Format(QStringLiteral("SELECT RT.HOUSEGUID, COUNT(*)\r\n"
                              "FROM Rates RT\r\n"
                              "INNER JOIN Facilities FC ON (FC.facility_id = RT.facility_id)\r\n"
                              "WHERE RT.org_UO_inn = %s AND RT.R1 <> 0 AND FC.facility_type = 1 AND "
                              "FC.facility_level > 0\r\n"
                              "GROUP BY RT.HOUSEGUID\r\n"
                              "UNION ALL SELECT '', COUNT(*) FROM Facilities WHERE facility_type = 1 AND "
                              "facility_level > 0"),
               {inn}),
        [&](const QString& guid, const QSqlQuery& row) {
            if (TBuildReadiness* b = building(guid))
                b->tariffs.done = row.value(1).toInt();
        });

    ForEachBuilding(
        Format(QStringLiteral("SELECT PW.HOUSEGUID, COUNT(*), SUM(IF(PW.PV > 0, PW.PV, 0))\r\n"
                              "FROM Plan_works PW\r\n"
                              "WHERE PW.year = %d AND PW.org_UO_inn = %s AND (PW.PP <> 0 OR PW.PV <> 0)\r\n"
                              "GROUP BY PW.HOUSEGUID"),
               {year, inn}),
        [&](const QString& guid, const QSqlQuery& row) {
            if (TBuildReadiness* b = building(guid)) {
                b->plannedWorks = row.value(1).toInt();
                b->plannedVolume = row.value(2).toDouble();
            }
        });

    // Completed works of the contractors the building's completion shows (a removed one is marked
    // deleted), a flag per month and the year's first volume.
    QStringList months;
    QStringList volumes;
    for (int m = 1; m <= 12; ++m) {
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        months << QStringLiteral("MAX(FW.FV1_%1 <> 0 OR FW.FV2_%1 <> 0 OR FW.FS_%1 <> 0)").arg(mm);
        volumes << QStringLiteral("FW.FV1_%1").arg(mm);
    }
    ForEachBuilding(
        QStringLiteral("SELECT FW.HOUSEGUID, ") + months.join(QStringLiteral(", ")) +
            QStringLiteral(", SUM(") + volumes.join(u'+') +
            Format(
                QStringLiteral(")\r\n"
                               "FROM Fact_works FW\r\n"
                               "LEFT OUTER JOIN Fact_orgs FO ON (FO.year = FW.year AND FO.org_UO_inn = "
                               "FW.org_UO_inn AND FO.HOUSEGUID = FW.HOUSEGUID AND FO.org_PD_inn = "
                               "FW.org_PD_inn)\r\n"
                               "WHERE FW.year = %d AND FW.org_UO_inn = %s AND IFNULL(FO.deleted, 0) = 0\r\n"
                               "GROUP BY FW.HOUSEGUID"),
                {year, inn}),
        [&](const QString& guid, const QSqlQuery& row) {
            TBuildReadiness* b = building(guid);
            if (!b)
                return;
            for (int m = 1; m <= elapsed; ++m)
                b->months.done += row.value(m).toInt() != 0 ? 1 : 0;
            b->completedVolume = row.value(13).toDouble();
        });

    const int groups = ForEachBuilding(
        Format(QStringLiteral(
                   "SELECT BD.HOUSEGUID, COUNT(DISTINCT DC.dgroup_id)\r\n"
                   "FROM Build_docs BD\r\n"
                   "INNER JOIN Documents DC ON (DC.doc_guid = BD.doc_guid)\r\n"
                   "INNER JOIN Doc_groups DG ON (DG.dgroup_id = DC.dgroup_id)\r\n"
                   "WHERE DC.year = %d AND DC.org_inn = %s AND DG.dgroup_type = 1 AND DG.dgroup_level > 0\r\n"
                   "GROUP BY BD.HOUSEGUID\r\n"
                   "UNION ALL SELECT '', COUNT(*) FROM Doc_groups WHERE dgroup_type = 1 AND "
                   "dgroup_level > 0"),
               {year, inn}),
        [&](const QString& guid, const QSqlQuery& row) {
            if (TBuildReadiness* b = building(guid))
                b->docs.done = row.value(1).toInt();
        });

    ForEachBuilding(Format(QStringLiteral("SELECT RF.HOUSEGUID, COUNT(*)\r\n"
                                          "FROM Reduced_fees RF\r\n"
                                          "WHERE RF.org_UO_inn = %s AND RF.year = %d\r\n"
                                          "GROUP BY RF.HOUSEGUID"),
                           {inn, year}),
                    [&](const QString& guid, const QSqlQuery& row) {
                        if (TBuildReadiness* b = building(guid))
                            b->feeCases = row.value(1).toInt();
                    });

    for (TBuildReadiness& b : r.builds) {
        b.orgs.total = functions;
        b.tariffs.total = services;
        b.docs.total = groups;
        b.months.total = elapsed;
        b.orgs.done = qMin(b.orgs.done, functions);
        b.tariffs.done = qMin(b.tariffs.done, services);
    }

    // The organization's own figures in one row.
    QStringList card;
    for (const auto& [column, caption] : CardFields)
        card << FilledFlag(QStringLiteral("OG.") + QLatin1String(column));
    QSqlQuery o = TDM::current()->query(
        QStringLiteral("SELECT CONCAT(") + card.join(QStringLiteral(", ")) +
        Format(QStringLiteral(
                   "),\r\n"
                   "(SELECT COUNT(DISTINCT DC.dgroup_id) FROM Documents DC INNER JOIN Doc_groups DG ON "
                   "(DG.dgroup_id = DC.dgroup_id) WHERE DC.org_inn = OG.org_inn AND DC.year = %d AND "
                   "DG.dgroup_type = 2 AND DG.dgroup_level > 0),\r\n"
                   "(SELECT COUNT(*) FROM Doc_groups WHERE dgroup_type = 2 AND dgroup_level > 0),\r\n"
                   "(SELECT COUNT(*) FROM Photos PH WHERE PH.org_inn = OG.org_inn),\r\n"
                   "(SELECT COUNT(*) FROM Pur_resources PR WHERE PR.org_UO_inn = OG.org_inn AND "
                   "YEAR(PR.bdate) <= %d AND YEAR(PR.edate) >= %d),\r\n"
                   "(SELECT COUNT(*) FROM Bad_works BW WHERE BW.org_INN = OG.org_inn AND "
                   "YEAR(BW.doc_date) = %d),\r\n"
                   "(SELECT COUNT(*) FROM Del_builds DB WHERE DB.org_UO_inn = OG.org_inn AND DB.year = "
                   "%d),\r\n"
                   "(SELECT GROUP_CONCAT(RN.rep_id) FROM Rep_notes RN WHERE RN.org_inn = OG.org_inn AND "
                   "RN.year = %d AND TRIM(RN.rep_text) <> '')\r\n"
                   "FROM Organizations OG\r\n"
                   "WHERE OG.org_inn = %s"),
               {year, year, year, year, year, year, inn}));
    if (o.next()) {
        TOrgReadiness& org = r.org;
        const QString filled = o.value(0).toString();
        int i = 0;
        for (const auto& [column, caption] : CardFields) {
            ++org.card.total;
            if (filled.size() > i && filled.at(i) == u'1')
                ++org.card.done;
            else
                org.cardEmpty << QString::fromUtf8(caption);
            ++i;
        }
        org.docs = {o.value(1).toInt(), o.value(2).toInt()};
        org.photos = o.value(3).toInt();
        org.purchases = o.value(4).toInt();
        org.findings = o.value(5).toInt();
        org.delBuilds = o.value(6).toInt();
        const QStringList notes = o.value(7).toString().split(u',', Qt::SkipEmptyParts);
        org.feeNote = notes.contains(QStringLiteral("1"));
        org.delNote = notes.contains(QStringLiteral("2"));
        org.findingsNote = notes.contains(QStringLiteral("3"));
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
    switch (column) {
    case TReadyColumn::Passport: {
        // Rounded down: a passport short of one field never shows 100 %.
        TReadyCell cell{Format(QStringLiteral("%d%%"), {int(Share(b.passport) * 100)}),
                        b.passport.State(),
                        Share(b.passport),
                        {}};
        if (!b.passportEmpty.isEmpty())
            cell.hint = QStringLiteral("Не заполнено: ") + b.passportEmpty.join(QStringLiteral(", "));
        else if (b.isTotal && b.passport.done < b.passport.total)
            cell.hint =
                Format(QStringLiteral("Не заполнено полей: %d"), {b.passport.total - b.passport.done});
        return cell;
    }
    case TReadyColumn::Orgs:
        return CountCell(b.orgs, QStringLiteral("Функций без организации: %d"));
    case TReadyColumn::Tariffs:
        return CountCell(b.tariffs, QStringLiteral("Услуг без тарифа: %d"));
    case TReadyColumn::Plan:
        return PresenceCell(b.plannedWorks, QStringLiteral("работ: %d"), false,
                            QStringLiteral("В плане года нет работ"));
    case TReadyColumn::Completion: {
        if (elapsedMonths == 0)
            return {QStringLiteral("—"), TReadyState::NotDue, 1.0,
                    QStringLiteral("Ни один месяц года не закончился")};
        TReadyCell cell = CountCell(b.months, QStringLiteral("Месяцев без выполненных работ: %d"));
        cell.text += QStringLiteral(" мес.");
        if (b.plannedVolume > 0) {
            const int percent = int(b.completedVolume / b.plannedVolume * 100);
            cell.text += Format(QStringLiteral(", %d%%"), {percent});
            const QString volume = Format(QStringLiteral("Выполнено %d%% планового объёма"), {percent});
            cell.hint = cell.hint.isEmpty() ? volume : cell.hint + QStringLiteral("; ") + volume;
        }
        return cell;
    }
    case TReadyColumn::Docs:
        return CountCell(b.docs, QStringLiteral("Групп документов без документа года: %d"));
    case TReadyColumn::Fees:
        return PresenceCell(b.feeCases, QStringLiteral("случаев: %d"), org.feeNote,
                            QStringLiteral("Нет случаев снижения платы и примечания года"));
    case TReadyColumn::DelBuilds:
        return PresenceCell(org.delBuilds, QStringLiteral("домов: %d"), org.delNote,
                            QStringLiteral("Нет расторгнутых договоров и примечания года"));
    }
    return {};
}

bool IsBuildingComplete(const TBuildReadiness& b, const TOrgReadiness& org, int elapsedMonths) {
    for (int c = 0; c < ReadyColumnCount; ++c) {
        const TReadyState s = ReadinessCell(b, org, elapsedMonths, TReadyColumn(c)).state;
        if (s != TReadyState::Complete && s != TReadyState::NotDue)
            return false;
    }
    return true;
}

std::vector<TOrgReadyRow> OrgReadinessRows(const TOrgReadiness& org) {
    std::vector<TOrgReadyRow> rows;
    TReadyCell card = CountCell(org.card, QStringLiteral("Не заполнено полей: %d"));
    card.text += QStringLiteral(" полей");
    if (!org.cardEmpty.isEmpty())
        card.hint = QStringLiteral("Не заполнено: ") + org.cardEmpty.join(QStringLiteral(", "));
    rows.push_back({TOrgReadyItem::Card, QStringLiteral("Информация об организации"), card});
    TReadyCell docs = CountCell(org.docs, QStringLiteral("Групп документов без документа года: %d"));
    docs.text += QStringLiteral(" групп");
    rows.push_back({TOrgReadyItem::Docs, QStringLiteral("Отчетные документы организации"), docs});
    rows.push_back(
        {TOrgReadyItem::Photos, QStringLiteral("Фотогалерея"),
         PresenceCell(org.photos, QStringLiteral("фото: %d"), false, QStringLiteral("Нет фотографий"))});
    rows.push_back({TOrgReadyItem::Purchases, QStringLiteral("Закупаемые коммунальные ресурсы"),
                    PresenceCell(org.purchases, QStringLiteral("записей: %d"), false,
                                 QStringLiteral("Нет закупаемых ресурсов года"))});
    rows.push_back({TOrgReadyItem::Findings, QStringLiteral("Факты выявления ненадлеж. качества работ"),
                    PresenceCell(org.findings, QStringLiteral("случаев: %d"), org.findingsNote,
                                 QStringLiteral("Нет фактов года и примечания"))});
    return rows;
}
