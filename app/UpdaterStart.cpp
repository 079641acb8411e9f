#include "UpdaterStart.h"

#include <QProcess>

QString UpdaterProgram(const QString& appDir) {
#ifdef Q_OS_WIN
    return appDir + QStringLiteral("updater.exe");
#else
    return appDir + QStringLiteral("updater");
#endif
}

QStringList UpdaterArguments(const QString& appUrl, const QString& appVersion) {
    return {QStringLiteral("-u"), appUrl, QStringLiteral("-e"),
            QStringLiteral("Domarix_") + appVersion + QStringLiteral("_setup.exe"), QStringLiteral("-x")};
}

bool StartUpdater(const QString& appDir, const QString& appUrl, const QString& appVersion) {
    return QProcess::startDetached(UpdaterProgram(appDir), UpdaterArguments(appUrl, appVersion), appDir);
}
