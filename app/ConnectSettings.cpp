/*
 * Reads and writes the sign-in values in the user's QSettings group, keeps the proxy password
 * apart through ProxyPasswordStore, and parses the port field for both directions.
 */
#include "ConnectSettings.h"

#include "ProxyPasswordStore.h"

#include <QSettings>

namespace {

const QString Group = QStringLiteral("Connect");

} // namespace

qint32 PortFieldValue(const QString& text) {
    bool ok = false;
    // Surrounding spaces are ignored: " 8080 " gives 8080, "80a" gives 0, and so does a number
    // beyond qint32's range, because toInt then fails.
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool ReadConnectSettings(TConnectSettings& s) {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    // Checking for the group first tells "never stored" apart from stored empty values, which
    // would otherwise both read as empty text.
    if (!settings.childGroups().contains(Group))
        return false;
    settings.beginGroup(Group);
    s.UserLog = settings.value(QStringLiteral("UserLog")).toString();
    if (settings.contains(QStringLiteral("PUsed")))
        s.PUsed = settings.value(QStringLiteral("PUsed")).toInt() != 0;
    s.PHost = settings.value(QStringLiteral("PHost")).toString();
    if (settings.contains(QStringLiteral("PPort")))
        s.PPort = QString::number(settings.value(QStringLiteral("PPort")).toInt());
    s.PLogin = settings.value(QStringLiteral("PLogin")).toString();
    settings.endGroup();
    s.PPass = ProxyPasswordStore::read();
    return true;
}

bool WriteConnectSettings(const TConnectSettings& s) {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("UserLog"), s.UserLog);
    settings.setValue(QStringLiteral("PUsed"), s.PUsed ? 1 : 0);
    settings.setValue(QStringLiteral("PHost"), s.PHost);
    settings.setValue(QStringLiteral("PPort"), PortFieldValue(s.PPort));
    settings.setValue(QStringLiteral("PLogin"), s.PLogin);
    // Any proxy password written into this group is removed, so the password is kept only in the
    // credential store.
    settings.remove(QStringLiteral("PPass"));
    settings.endGroup();
    // sync writes the settings out before the password store is tried, so they are kept even when
    // storing the password fails.
    settings.sync();
    return ProxyPasswordStore::write(s.PPass);
}
