/*
 * Asks the database which organization serves a building, and from that answer decides whether the
 * building may be attached, telling the user when it may not.
 */
#include "BuildOwner.h"

#include "HSDialogs.h"
#include "SQLUtils.h"

// The inner COALESCE turns a NULL owner into '', and the outer one turns a missing row into '-'.
// So a deleted building gives "-" and an unserved one gives "".
QString BuildOwnerINN(const QString& houseGuid) {
    // One row in any case, so that a building that is gone is told from one nobody serves.
    return GetSQLStrFmt(
        QStringLiteral("SELECT COALESCE((SELECT COALESCE(org_UO_inn, '') FROM Buildings WHERE HOUSEGUID = %s "
                       "LIMIT 1), '-')"),
        {StrToSQL(houseGuid)});
}

bool CheckBuildFree(const TBuildRec& build, const QString& orgINN) {
    const QString owner = BuildOwnerINN(build.AHOUSEGUID);
    if (owner.isEmpty())
        return true;
    if (owner == u'-') {
        MsgError(QStringLiteral("Дом не найден в базе данных: возможно, он удален. Выберите дом заново."),
                 nullptr, 12, -10);
        return false;
    }
    // A building the organization already serves is refused as well, so the caller never attaches
    // it twice.
    if (owner == orgINN)
        MsgInfo(QStringLiteral("Дом уже есть в перечне обслуживаемых домов"), nullptr, 12, -10);
    else
        MsgInfoFmt(
            QStringLiteral("Вы не можете выбрать данный дом, т.к. он уже закреплен за другой организацией "
                           "(ИНН %s)"),
            {owner}, nullptr, 12, -10);
    return false;
}
