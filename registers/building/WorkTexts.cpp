/*
 * Turns the numbers of the work registers into display text. Each function returns empty text for
 * zero.
 */
#include "WorkTexts.h"

#include "NumberText.h"

#include <QLocale>

QString PeriodicityText(int timesAYear) {
    switch (timesAYear) {
    case 0:
        return {};
    case 104:
        return QStringLiteral("104 (2 раза в неделю)");
    case 182:
        return QStringLiteral("182 (1 раз в 2 дня)");
    default:
        return QString::number(timesAYear);
    }
}

QString PlanVolumeText(Currency volume) {
    // Raw -Scale is the Currency value -1, which marks a volume planned as needed.
    if (volume == Currency::fromRaw(-Currency::Scale))
        return QStringLiteral("по мере необходимости");
    return VolumeText(volume);
}

QString VolumeText(Currency volume) {
    return volume.raw == 0 ? QString() : NumberDisplayText(volume.toString());
}

QString MoneyText(Currency amount) {
    if (amount.raw == 0)
        return {};
    // Whole cents, so that the text never depends on the binary form of the value.
    const qint64 cents =
        amount.raw / 100 + ((amount.raw % 100) * 2 >= 100 ? 1 : 0) - ((amount.raw % 100) * 2 <= -100 ? 1 : 0);
    return QLocale().toString(double(cents) / 100.0, 'f', 2);
}
