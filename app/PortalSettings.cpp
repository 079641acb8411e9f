/*
 * Reads the portal settings from the program's QSettings store, with environment variables and
 * built-in values as fallbacks. PortalHost and SignInUrl both derive from PortalAddress, so they
 * follow one order: a stored URL, then DOMARIX_PORTAL_URL, then DOMARIX_PORTAL_PORT, then
 * DefaultPortalUrl.
 */
#include "PortalSettings.h"

#include "preauth.h"

#include <QHostAddress>
#include <QSettings>
#include <QUrl>

namespace {

QString environmentDefault() {
    const QString url = qEnvironmentVariable("DOMARIX_PORTAL_URL").trimmed();
    if (!url.isEmpty())
        return url;
    bool ok = false;
    const int port = qEnvironmentVariable("DOMARIX_PORTAL_PORT").toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    return QString::fromLatin1(DefaultPortalUrl);
}

} // namespace

QString PortalAddress() {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    QString url = settings.value(QStringLiteral("Portal/Url")).toString().trimmed();
    if (url.isEmpty())
        url = environmentDefault();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString PortalHost() {
    return QUrl(PortalAddress()).host();
}

QString SignInUrl() {
    return PortalAddress() + QStringLiteral("/ap.php");
}

QString PortalCryptKey() {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    const QString key = settings.value(QStringLiteral("Portal/CryptKey")).toString();
    return key.isEmpty() ? QString::fromLatin1(OstrelDefaultCryptKey) : key;
}

QString PortalCaFile() {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    const QString path = settings.value(QStringLiteral("Portal/CaFile")).toString().trimmed();
    return path.isEmpty() ? qEnvironmentVariable("DOMARIX_PORTAL_CA_FILE").trimmed() : path;
}

bool PlainHttpAllowed(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
