/*
 * Query side of the organization search and cards. FindOrgs runs OrgSearchSQL on the current TDM
 * connection and maps each row to a TOrgRec through OrgRecFromRecord. The search matches the text
 * as a substring of the short name, full name or INN, using LIKE with "!" as the escape character.
 * OrgCardColumnsSQL and OrgCardTablesSQL supply card columns and the type join as separate
 * fragments.
 */
#include "OrgQuery.h"

#include "DataMod.h"
#include "Errors.h"
#include "SQLUtils.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// Reads a column as text; SQL NULL, or a name the record lacks, gives a null QString.
QString text(const QSqlRecord& record, const char* column) {
    const QVariant value = record.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

bool OrgSearchAllowed(const QString& text) {
    // Blanks do not count: "  a " has one character after trimming and is refused.
    return text.trimmed().length() >= 2;
}

QString LikeContainsSQL(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The escape character and both wildcards get a "!" in front, so "50%_a" becomes
        // "50!%!_a"; it is then wrapped in "%" on both sides and passed through StrToSQL.
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return StrToSQL(u'%' + escaped + u'%');
}

QString OrgSearchSQL(const QString& text) {
    const QString pattern = LikeContainsSQL(text);
    // Each use closes two parentheses: the one after LIKE and the one opened before the column
    // name in the WHERE line. The final ")" closes the outer group.
    const QString like = QStringLiteral(" LIKE(") + pattern + QStringLiteral(") ESCAPE '!')");
    const QStringList lines{
        QStringLiteral("SELECT"),
        QStringLiteral("OG.org_inn,"),
        QStringLiteral("OG.otype_id,"),
        QStringLiteral("OT.otype_name,"),
        QStringLiteral("OG.org_name,"),
        QStringLiteral("OG.org_full_name,"),
        QStringLiteral("OG.org_about,"),
        QStringLiteral("OG.address,"),
        QStringLiteral("OG.address_fact,"),
        QStringLiteral("OG.OGRN,"),
        QStringLiteral("OG.reg_organ,"),
        QStringLiteral("OG.reg_date,"),
        QStringLiteral("OG.org_KPP,"),
        QStringLiteral("OG.telephones,"),
        QStringLiteral("OG.FAX,"),
        QStringLiteral("OG.http,"),
        QStringLiteral("OG.email,"),
        QStringLiteral("OG.email_hide,"),
        QStringLiteral("OG.FIO_director,"),
        QStringLiteral("OG.JTL_director,"),
        QStringLiteral("OG.work_tyme_1,"),
        QStringLiteral("OG.work_tyme_2,"),
        QStringLiteral("OG.work_tyme_3,"),
        QStringLiteral("OG.work_tyme_4,"),
        QStringLiteral("OG.work_tyme_5,"),
        QStringLiteral("OG.work_tyme_6,"),
        QStringLiteral("OG.work_tyme_7,"),
        QStringLiteral("OG.work_tyme_d,"),
        QStringLiteral("OG.SRO1_name,"),
        QStringLiteral("OG.SRO2_name,"),
        QStringLiteral("OG.SRO3_name,"),
        QStringLiteral("OG.SRO1_addr,"),
        QStringLiteral("OG.SRO2_addr,"),
        QStringLiteral("OG.SRO3_addr,"),
        QStringLiteral("OG.SRO1_http,"),
        QStringLiteral("OG.SRO2_http,"),
        QStringLiteral("OG.SRO3_http"),
        QStringLiteral("FROM Organizations OG"),
        QStringLiteral("INNER JOIN Org_types OT ON (OG.otype_id = OT.otype_id)"),
        QStringLiteral("WHERE ((org_name") + like + QStringLiteral(" OR (org_full_name") + like +
            QStringLiteral(" OR (org_inn") + like + u')',
        QStringLiteral("ORDER BY OG.org_name"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString OrgCardColumnsSQL() {
    // The search's card columns without org_inn; OGRN, reg_organ, reg_date and the SRO columns are
    // left unqualified.
    return QStringLiteral(
        "OG.otype_id, OT.otype_name, OG.org_name, OG.org_full_name, OG.org_about, "
        "OG.address, OG.address_fact, OGRN, reg_organ, reg_date, OG.org_KPP, OG.telephones, "
        "OG.FAX, OG.http, OG.email, OG.email_hide, OG.FIO_director, OG.JTL_director, "
        "OG.work_tyme_1, OG.work_tyme_2, OG.work_tyme_3, OG.work_tyme_4, OG.work_tyme_5, "
        "OG.work_tyme_6, OG.work_tyme_7, OG.work_tyme_d, SRO1_name, SRO2_name, SRO3_name, "
        "SRO1_addr, SRO2_addr, SRO3_addr, SRO1_http, SRO2_http, SRO3_http");
}

QString OrgCardTablesSQL() {
    return QStringLiteral("Organizations OG\r\nINNER JOIN Org_types OT ON (OG.otype_id = OT.otype_id)");
}

bool IsOrgInnText(const QString& inn) {
    // Matches one to twelve ASCII digits and nothing else, so "" and "77-01" fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    return digits.match(inn).hasMatch();
}

TOrgRec OrgRecFromRecord(const QSqlRecord& r) {
    TOrgRec org;
    // toInt turns a NULL otype_id into 0.
    org.AOTypeID = r.value(QStringLiteral("otype_id")).toInt();
    org.AOTypeName = text(r, "otype_name");
    // Reads go by column name, so a record from another query must carry these names; any missing
    // one reads as empty text.
    org.AOrgINN = text(r, "org_inn");
    org.AOrgName = text(r, "org_name");
    org.AOrgFName = text(r, "org_full_name");
    org.AOrgAbout = text(r, "org_about");
    org.AOrgAddr = text(r, "address");
    org.AOrgFAddr = text(r, "address_fact");
    org.AKPP = text(r, "org_KPP");
    org.AOGRN = text(r, "OGRN");
    org.ARegOrg = text(r, "reg_organ");
    org.ARegDate = VarToDateDef(r.value(QStringLiteral("reg_date")));
    org.AFioDir = text(r, "FIO_director");
    org.AJTLDir = text(r, "JTL_director");
    org.ATel = text(r, "telephones");
    org.AFAX = text(r, "FAX");
    org.AHTTP = text(r, "http");
    org.AEMail = text(r, "email");
    org.AEMailHide = VarToBoolDef(r.value(QStringLiteral("email_hide")));
    org.AWT1 = text(r, "work_tyme_1");
    org.AWT2 = text(r, "work_tyme_2");
    org.AWT3 = text(r, "work_tyme_3");
    org.AWT4 = text(r, "work_tyme_4");
    org.AWT5 = text(r, "work_tyme_5");
    org.AWT6 = text(r, "work_tyme_6");
    org.AWT7 = text(r, "work_tyme_7");
    org.AWTD = text(r, "work_tyme_d");
    org.ASRO1Name = text(r, "SRO1_name");
    org.ASRO2Name = text(r, "SRO2_name");
    org.ASRO3Name = text(r, "SRO3_name");
    org.ASRO1Addr = text(r, "SRO1_addr");
    org.ASRO2Addr = text(r, "SRO2_addr");
    org.ASRO3Addr = text(r, "SRO3_addr");
    org.ASRO1Http = text(r, "SRO1_http");
    org.ASRO2Http = text(r, "SRO2_http");
    org.ASRO3Http = text(r, "SRO3_http");
    return org;
}

std::vector<TOrgRec> FindOrgs(const QString& text) {
    TDM* dm = TDM::current();
    // Without a current connection, the search raises EDomarixError instead of querying.
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery query = dm->query(OrgSearchSQL(text));
    std::vector<TOrgRec> orgs;
    // No matching rows give an empty vector, which leaves the picker's list empty.
    while (query.next())
        orgs.push_back(OrgRecFromRecord(query.record()));
    return orgs;
}
