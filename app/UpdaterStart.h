#pragma once

#include <QString>
#include <QStringList>

// Handing over to the updater when the portal announces another version.

// The updater program in the program folder `appDir` (which ends with a separator).
QString UpdaterProgram(const QString& appDir);
// "-u" URL "-e" Domarix_<version>_setup.exe "-x": download from the URL, open the setup, end.
QStringList UpdaterArguments(const QString& appUrl, const QString& appVersion);
// Starts the updater detached, with the program folder as working folder. The result is not
// checked by the caller: a missing updater is not reported.
bool StartUpdater(const QString& appDir, const QString& appUrl, const QString& appVersion);
