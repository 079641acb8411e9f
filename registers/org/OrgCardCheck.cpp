/*
 * Runs the card checks in a fixed order and stops at the first failure, returning the field to
 * point at and its message. An empty result lets the card be written.
 */
#include "OrgCardCheck.h"

#include "uCheckINN.h"

std::optional<TOrgCardFault> CheckOrgCard(const TOrgRec& org, TDBActionMode mode) {
    // A negative type id means no type was chosen.
    if (org.AOTypeID < 0)
        return TOrgCardFault{TOrgCardField::Type, QStringLiteral("Не указан тип организации")};
    if (org.AOrgFName.isEmpty())
        return TOrgCardFault{TOrgCardField::FullName, QStringLiteral("Не указано полное название")};
    if (org.AOrgName.isEmpty())
        return TOrgCardFault{TOrgCardField::Name, QStringLiteral("Не указано название")};
    if (org.AOrgINN.isEmpty())
        return TOrgCardFault{TOrgCardField::INN, QStringLiteral("Не указан ИНН")};
    // The checksum is tested only on insert; an existing card's INN is not rechecked.
    if (mode == amIns && !CheckINN(org.AOrgINN))
        return TOrgCardFault{TOrgCardField::INN,
                             QStringLiteral("Введенный ИНН не прошел проверку на контрольную сумму")};
    return std::nullopt;
}
