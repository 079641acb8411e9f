#pragma once

#include <QString>
#include <QStringList>

// Handing over to the updater when the portal announces another version.

// Whether the version the portal announces is offered as an update of the version running: a
// newer one always; an older one only when `allowOlder` (the setting "AllowOlderVersion" in group
// "Updater"), so that a genuine older release is not installed over a newer one. A version that is
// not dotted numbers is offered whenever it differs.
bool IsUpdateOffered(const QString& own, const QString& announced, bool allowOlder);
// The setting "AllowOlderVersion" in group "Updater" of the program's settings (off by default).
bool OlderVersionsAllowed();

// The updater program in the program folder `appDir` (which ends with a separator).
QString UpdaterProgram(const QString& appDir);
// "-u" URL "-e" Domarix_<version>_setup.exe "-x": download from the URL, open the setup, end.
QStringList UpdaterArguments(const QString& appUrl, const QString& appVersion);
// Starts the updater detached, with the program folder as working folder. The result is not
// checked by the caller: a missing updater is not reported.
bool StartUpdater(const QString& appDir, const QString& appUrl, const QString& appVersion);
