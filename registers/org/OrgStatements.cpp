/*
 * Builds the insert and update statements for an organization card from one shared column list and
 * value list, so both write the same fields. On insert the INN is written as a column. On update
 * it serves only as the WHERE key, so an update cannot change an organization's INN.
 */
#include "OrgStatements.h"

#include "SQLUtils.h"

#include <QStringList>
#include <QVariantList>

namespace {

const char* const Table = "Organizations";

// The columns after otype_id and org_inn, in the order of OtherValues.
const QStringList& OtherColumns() {
    // Pairs by position with OtherValues. A column added here needs its value at the same place
    // there, or every later value lands in the wrong column.
    static const QStringList columns{
        "org_name",    "org_full_name", "org_about",   "address",      "address_fact", "org_KPP",
        "OGRN",        "reg_organ",     "reg_date",    "FIO_director", "JTL_director", "telephones",
        "FAX",         "HTTP",          "email",       "work_tyme_1",  "work_tyme_2",  "work_tyme_3",
        "work_tyme_4", "work_tyme_5",   "work_tyme_6", "work_tyme_7",  "work_tyme_d",  "SRO1_name",
        "SRO2_name",   "SRO3_name",     "SRO1_addr",   "SRO2_addr",    "SRO3_addr",    "SRO1_http",
        "SRO2_http",   "SRO3_http",
    };
    return columns;
}

QVariantList OtherValues(const TOrgRec& o) {
    // reg_date is written as a date only; its time part is dropped.
    return {o.AOrgName,  o.AOrgFName, o.AOrgAbout,
            o.AOrgAddr,  o.AOrgFAddr, o.AKPP,
            o.AOGRN,     o.ARegOrg,   o.ARegDate.date(),
            o.AFioDir,   o.AJTLDir,   o.ATel,
            o.AFAX,      o.AHTTP,     o.AEMail,
            o.AWT1,      o.AWT2,      o.AWT3,
            o.AWT4,      o.AWT5,      o.AWT6,
            o.AWT7,      o.AWTD,      o.ASRO1Name,
            o.ASRO2Name, o.ASRO3Name, o.ASRO1Addr,
            o.ASRO2Addr, o.ASRO3Addr, o.ASRO1Http,
            o.ASRO2Http, o.ASRO3Http};
}

} // namespace

QString OrgInsertSQL(const TOrgRec& org) {
    // otype_id and org_inn lead both lists, keeping columns and values aligned.
    const QStringList columns = QStringList{"otype_id", "org_inn"} + OtherColumns();
    const QVariantList values = QVariantList{org.AOTypeID, org.AOrgINN} + OtherValues(org);
    return MakeInsertSQL(QLatin1String(Table), values, columns);
}

QString OrgUpdateSQL(const TOrgRec& org) {
    // Only otype_id is prepended here, since the INN goes into the WHERE condition.
    const QStringList columns = QStringList{"otype_id"} + OtherColumns();
    const QVariantList values = QVariantList{org.AOTypeID} + OtherValues(org);
    return MakeUpdateSQL(QLatin1String(Table), QStringLiteral("org_inn = ") + StrToSQL(org.AOrgINN), values,
                         columns);
}
