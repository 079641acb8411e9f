#include "UpdaterStart.h"

#include "ProcessCount.h"

#include <QProcess>

QString UpdaterProgram(const QString& appDir) {
    return ProgramFile(appDir, QStringLiteral("updater"));
}

QStringList UpdaterArguments(const QString& appUrl, const QString& appVersion) {
    return {QStringLiteral("-u"), appUrl, QStringLiteral("-e"),
            QStringLiteral("Domarix_") + appVersion + QStringLiteral("_setup.exe"), QStringLiteral("-x")};
}

bool StartUpdater(const QString& appDir, const QString& appUrl, const QString& appVersion) {
    return QProcess::startDetached(UpdaterProgram(appDir), UpdaterArguments(appUrl, appVersion), appDir);
}
