#pragma once

#include <QtGlobal>

// Bounds of one update run, so that a slow or hostile server or archive can't keep the updater busy
// or fill the disk. Read from the settings "DownloadTimeLimit" (seconds), "DownloadSizeLimit" and
// "UnpackedSizeLimit" (bytes) in group "Updater" of QSettings("Velmont", "Domarix"); a missing or
// unreadable value keeps the default.
struct UpdateLimits {
    static constexpr qint64 DefaultDownloadTimeMs = 60LL * 60 * 1000;
    static constexpr qint64 DefaultUnpackedBytes = 2LL * 1024 * 1024 * 1024;
    static constexpr qint64 DefaultDownloadBytes = 1024LL * 1024 * 1024;

    // Longest time one file (the download, its manifest, the signature) may take, in ms.
    qint64 downloadTimeMs = DefaultDownloadTimeMs;
    // Most bytes the download may bring.
    qint64 downloadBytes = DefaultDownloadBytes;
    // Most bytes an archive may unpack to, all its files together.
    qint64 unpackedBytes = DefaultUnpackedBytes;
};

UpdateLimits updateLimitsFromSettings();
