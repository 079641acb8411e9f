/*
 * Builds and saves a building record that the address register lacks. NewBuildOn fills a new GUID,
 * the object's GUID, the town and the street from an address object. SaveNewBuild then checks the
 * typed house number: it must be non-empty, not already used on that object, and start with a
 * number that fits an int. It then asks for confirmation, stores the number and its order in the
 * record, and runs the INSERT built by NewBuildInsertSQL.
 */
#include "NewBuildData.h"

#include "Format.h"
#include "HSDialogs.h"
#include "SQLUtils.h"

#include <limits>

std::optional<int> HouseNumberOrder(const QString& number) {
    // A 64-bit accumulator cannot overflow here, because each step works on a value no larger than
    // INT_MAX. For example, "2147483648" passes INT_MAX at its last digit and yields empty.
    qint64 value = 0;
    for (QChar c : number) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(value);
}

TBuildRec NewBuildOn(const TAddrObjRec& obj) {
    TBuildRec b;
    b.AHOUSEGUID = NewGuidText();
    b.AAOGUID = obj.AAOGUID;
    b.AAddrTown = obj.AAddrTown;
    b.AAddrStrNm = obj.AFORMALNAME;
    b.AAddrStrSt = obj.ASHORTNAME + u'.';
    b.AAddrOrd = 0;
    return b;
}

int CountBuildsWithNumber(const QString& aoguid, const QString& number) {
    // Both values go through StrToSQL before they are formatted into the statement.
    return GetSQLIntFmt(
        QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE AOGUID = %s AND addr_build = %s"),
        {StrToSQL(aoguid), StrToSQL(number)});
}

QString NewBuildInsertSQL(const TBuildRec& build) {
    // Values match the column list by position; the last three fill is_notfromfias, btype_id and
    // ctype_id.
    return MakeInsertSQL(QStringLiteral("Buildings"),
                         {build.AAOGUID, build.AHOUSEGUID, build.AAddrTown, build.AAddrStrNm,
                          build.AAddrStrSt, build.AAddrBuild, build.AAddrOrd, 1, 1, 2},
                         {QStringLiteral("AOGUID"), QStringLiteral("HOUSEGUID"), QStringLiteral("addr_town"),
                          QStringLiteral("addr_street"), QStringLiteral("addr_street_st"),
                          QStringLiteral("addr_build"), QStringLiteral("addr_ord"),
                          QStringLiteral("is_notfromfias"), QStringLiteral("btype_id"),
                          QStringLiteral("ctype_id")});
}

bool SaveNewBuild(TBuildRec& build, const QString& number, QWidget* anchor) {
    if (number.isEmpty())
        MsgErrorAbort(QStringLiteral("Не указан номер дома"), anchor, 12, -10);
    if (CountBuildsWithNumber(build.AAOGUID, number) > 0)
        MsgErrorAbort(QStringLiteral("Дом с таким номером уже есть в базе"), anchor, 12, -10);
    // Asked before the confirmation, so that a number that cannot be stored is not confirmed first.
    const std::optional<int> order = HouseNumberOrder(number);
    if (!order)
        MsgErrorAbortFmt(
            QStringLiteral("Номер дома начинается со слишком большого числа: допустимо не более %d"),
            {std::numeric_limits<int>::max()}, anchor, 12, -10);
    if (!MsgConfirm(QStringLiteral("Подтверждаете необходимость создания нового дома?"), nullptr, 12, -10))
        return false;
    build.AAddrBuild = number;
    build.AAddrOrd = *order;
    ExecSQLScript(NewBuildInsertSQL(build));
    return true;
}
