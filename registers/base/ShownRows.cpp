/*
 * Returns fixed SQL fragments, each written against table aliases that the caller's statement must
 * already define (FC, SP, OG, RF, AP, PR, CR, BW, DB, BL). Only the year conditions vary, and
 * Format fills in the year.
 */
#include "ShownRows.h"

#include "Format.h"

namespace ShownRows {

QString Facilities() {
    return QStringLiteral("FC.facility_level > 0 AND FC.is_hide = 0");
}

QString AssignedOrgJoin() {
    return QStringLiteral("INNER JOIN Organizations OG ON (SP.org_PD_inn = OG.org_inn)");
}

QString FeeCasesJoin() {
    return QStringLiteral("INNER JOIN Appl_groups AP ON (AP.agroup_id = RF.agroup_id)");
}

QString FeeCasesOfYear(int year) {
    return Format(QStringLiteral("Year(RF.reg_date) = %d"), {year});
}

QString PurchasesJoin() {
    return QStringLiteral("INNER JOIN Com_resources CR ON (PR.cres_id = CR.cres_id)\r\n"
                          "INNER JOIN Organizations OG ON (PR.org_SP_inn = OG.org_inn)");
}

// A purchase counts in a year when its bdate to edate period overlaps that year. For 2023, a row
// running 2022 to 2024 passes, and a row ending in 2022 does not.
QString PurchasesOfYear(int year) {
    return Format(QStringLiteral("(YEAR(bdate) <= %d AND YEAR(edate) >= %d)"), {year, year});
}

QString FindingsOfYear(int year) {
    return Format(QStringLiteral("Year(BW.doc_date) = %d"), {year});
}

QString TerminatedJoin() {
    return QStringLiteral("INNER JOIN Del_builds DB ON (BL.HOUSEGUID = DB.HOUSEGUID)");
}

} // namespace ShownRows
