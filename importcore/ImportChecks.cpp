/*
 * Row checks used by the loader. ImpRowChecks runs each mode's required-field tests and returns
 * every failure message, not just the first. The helpers validate digit-only texts, building
 * billing codes and the payments file's compact YYYYMMDD dates.
 */
#include "ImportChecks.h"

#include "Format.h"
#include "uCheckINN.h"

#include <QDate>

namespace {

// The INN and account checks that every billing file makes first.
void checkOrgAndAccount(const TImpRec& rec, const QString& currentINN, QStringList& failed) {
    // An empty INN also fails the match below unless the current INN is empty too, so such a row
    // reports two failures.
    if (rec.field(1).isEmpty())
        failed << QStringLiteral("Не введен ИНН управляющей организации");
    if (rec.field(1) != currentINN)
        failed << QStringLiteral("ИНН не совпадает с ИНН Вашей организации");
    if (rec.field(2).isEmpty())
        failed << QStringLiteral("Не указан лицевой счет");
}

void need(const TImpRec& rec, int n, const char* message, QStringList& failed) {
    if (rec.field(n).isEmpty())
        failed << QString::fromUtf8(message);
}

} // namespace

bool IsDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QStringList ImpRowChecks(TImpMode mode, const TImpRec& rec, const QString& currentINN, bool buildingFound) {
    QStringList failed;
    switch (mode) {
    case imNorvexWorks:
        need(rec, 3, "Не введен ИНН исполнителя", failed);
        // The checksum test runs whether or not the field was empty.
        if (!CheckINN(rec.field(3)))
            failed << QStringLiteral("ИНН не прошел проверку на контрольную сумму");
        break;
    case imAccounts:
        checkOrgAndAccount(rec, currentINN, failed);
        need(rec, 3, "Не указан шифр дома", failed);
        need(rec, 4, "Не указана квартира", failed);
        // The building lookup is done by the caller; here only its result turns into a message
        // naming the code.
        if (!buildingFound)
            failed << Format(QStringLiteral("Не найден дом с шифром %s"), {rec.field(3)});
        break;
    case imPayments:
        checkOrgAndAccount(rec, currentINN, failed);
        need(rec, 3, "Не указана дата поступления", failed);
        need(rec, 4, "Не указана сумма", failed);
        need(rec, 5, "Не указан источник", failed);
        break;
    case imCounters:
        checkOrgAndAccount(rec, currentINN, failed);
        need(rec, 5, "Не указан тип счетчика", failed);
        break;
    case imBalance:
        checkOrgAndAccount(rec, currentINN, failed);
        need(rec, 3, "Не указана дата начала периода", failed);
        need(rec, 4, "Не указана дата окончания периода", failed);
        break;
    default:
        break;
    }
    return failed;
}

bool ImpPaymentDate(const QString& field, QString& dmy, QString& error) {
    // The field is sliced by position: "20240131" gives "31.01.2024". A short field such as
    // "2024013" gives "3.01.2024", which fails the two-digit day format below.
    dmy = Format(QStringLiteral("%s.%s.%s"), {field.mid(6, 2), field.mid(4, 2), field.left(4)});
    if (QDate::fromString(dmy, QStringLiteral("dd.MM.yyyy")).isValid()) {
        error.clear();
        return true;
    }
    error = Format(QStringLiteral("Не удалось преобразовать строку в дату (%s -> %s)"), {field, dmy});
    return false;
}

bool IsBillingCode(const QString& text) {
    // The ten-digit limit keeps toLongLong within range before the comparison: "2147483648" has
    // ten digits but fails the range test, while "0000000001" passes.
    return IsDigits(text) && text.size() <= 10 && text.toLongLong() <= 2147483647LL;
}
