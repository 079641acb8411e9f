#include "BuildOwner.h"

#include "HSDialogs.h"
#include "SQLUtils.h"

QString BuildOwnerINN(const QString& houseGuid) {
    return GetSQLStrFmt(QStringLiteral("SELECT org_UO_inn FROM Buildings WHERE HOUSEGUID = %s"),
                        {StrToSQL(houseGuid)});
}

bool CheckBuildFree(const TBuildRec& build, const QString& orgINN) {
    const QString owner = BuildOwnerINN(build.AHOUSEGUID);
    if (owner.isEmpty())
        return true;
    // No row: the query failed (already reported) or the building is gone.
    if (owner == QStringLiteral("False"))
        return false;
    if (owner == orgINN)
        MsgInfo(QStringLiteral("Дом уже есть в перечне обслуживаемых домов"), nullptr, 12, -10);
    else
        MsgInfoFmt(
            QStringLiteral("Вы не можете выбрать данный дом, т.к. он уже закреплен за другой организацией "
                           "(ИНН %s)"),
            {owner}, nullptr, 12, -10);
    return false;
}
