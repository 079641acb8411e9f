/*
 * Decides whether an announced version is offered as an update, and starts the updater detached
 * with arguments naming the setup file to fetch. Versions are compared as lists of numbers; the
 * allowance for older versions comes from the program's settings.
 */
#include "UpdaterStart.h"

#include "ProcessCount.h"

#include <QProcess>
#include <QSettings>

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

namespace {

// The parts of a dotted version ("1.0.4.0"); empty when it is anything else.
QList<int> VersionParts(const QString& version) {
    QList<int> parts;
    for (const QString& part : version.split(u'.')) {
        bool ok = false;
        const int n = part.toInt(&ok);
        // QString::toInt ignores surrounding whitespace, so the size comparison rejects parts such
        // as " 2". Empty and negative parts are rejected too, so "1..2" gives no parts at all.
        if (!ok || n < 0 || part.isEmpty() || part.size() != part.trimmed().size())
            return {};
        parts << n;
    }
    return parts;
}

} // namespace

bool IsUpdateOffered(const QString& own, const QString& announced, bool allowOlder) {
    if (own == announced)
        return false;
    QList<int> a = VersionParts(own);
    QList<int> b = VersionParts(announced);
    if (a.isEmpty() || b.isEmpty())
        return true;
    while (a.size() < b.size())
        a << 0;
    while (b.size() < a.size())
        b << 0;
    if (a == b)
        return false;
    return b > a || allowOlder;
}

bool OlderVersionsAllowed() {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    return settings.value(QStringLiteral("Updater/AllowOlderVersion"), false).toBool();
}
