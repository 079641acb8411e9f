/*
 * Reads the update limits from the settings, falling back to the defaults for any value that is
 * missing, not a positive number or too large.
 */
#include "UpdateLimits.h"

#include <QSettings>

#include <limits>

namespace {

// A positive whole number from the settings, or the fallback.
qint64 positiveSetting(const QSettings& settings, const QString& key, qint64 fallback) {
    bool ok = false;
    // The value is trimmed before conversion, so " 30 " counts as 30; non-numbers fail and fall
    // back.
    const qint64 value = settings.value(key).toString().trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

UpdateLimits updateLimitsFromSettings() {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    settings.beginGroup(QStringLiteral("Updater"));
    UpdateLimits limits;
    // A fallback of 0 marks the value as absent, and absent leaves the default in place. The upper
    // bound keeps seconds * 1000 from overflowing; a larger value also keeps the default.
    const qint64 seconds = positiveSetting(settings, QStringLiteral("DownloadTimeLimit"), 0);
    if (seconds > 0 && seconds < std::numeric_limits<qint64>::max() / 1000)
        limits.downloadTimeMs = seconds * 1000;
    limits.downloadBytes =
        positiveSetting(settings, QStringLiteral("DownloadSizeLimit"), UpdateLimits::DefaultDownloadBytes);
    limits.unpackedBytes =
        positiveSetting(settings, QStringLiteral("UnpackedSizeLimit"), UpdateLimits::DefaultUnpackedBytes);
    return limits;
}
