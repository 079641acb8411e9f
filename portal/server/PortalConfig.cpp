/*
 * Reads the portal's settings file into a PortalConfig. load collects KEY=VALUE lines into a hash,
 * where a later line for the same key replaces an earlier one. It then copies the text values and
 * checks the ports, the body size and the positive limits. The whole load fails at the first bad
 * value, with a message in *error, and absent keys keep the struct's defaults. settleDefaults runs
 * later, once the listen port is known, and fills the values that fall back to others.
 */
#include "PortalConfig.h"

#include "AuthCrypto.h"

#include <QFile>
#include <QHash>

namespace {

QString unquoted(const QString& value) {
    // Strips one matching pair of quotes: "'abc'" becomes abc, but "'abc\"" is kept as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool readPort(const QHash<QString, QString>& values, const QString& key, bool allowZero, int* out,
              QString* error) {
    // An absent key is no error and leaves *out at its default.
    if (!values.contains(key))
        return true;
    bool ok = false;
    const int port = values.value(key).toInt(&ok);
    // allowZero admits 0, which means any free port; "8080x" fails toInt and 70000 is out of
    // range.
    if (!ok || port < (allowZero ? 0 : 1) || port > 65535) {
        *error = QStringLiteral("%1 is not a port number: \"%2\"").arg(key, values.value(key));
        return false;
    }
    *out = port;
    return true;
}

bool readPositive(const QHash<QString, QString>& values, const QString& key, int* out, QString* error) {
    if (!values.contains(key))
        return true;
    bool ok = false;
    const int value = values.value(key).toInt(&ok);
    // Zero, negative and non-numeric values are refused.
    if (!ok || value < 1) {
        *error = QStringLiteral("%1 is not a positive number: \"%2\"").arg(key, values.value(key));
        return false;
    }
    *out = value;
    return true;
}

} // namespace

std::optional<PortalConfig> PortalConfig::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and lines that begin with it, which would give an empty key.
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        // Accepts shell-style "export KEY=VALUE"; 7 is the length of "export ".
        if (key.startsWith(QLatin1String("export ")))
            key = key.mid(7).trimmed();
        // The value is trimmed before the quotes are removed, so spaces inside the quotes are
        // kept.
        values.insert(key, unquoted(line.mid(eq + 1).trimmed()));
    }

    PortalConfig c;
    // Overwrites only when the key is present; "KEY=" sets an empty string.
    auto text = [&](const char* key, QString* out) {
        if (values.contains(QLatin1String(key)))
            *out = values.value(QLatin1String(key));
    };
    text("DOMARIX_PORTAL_LISTEN", &c.listenAddress);
    text("DOMARIX_DB_HOST", &c.dbHost);
    text("DOMARIX_DB_USER", &c.dbUser);
    text("DOMARIX_DB_PASS", &c.dbPass);
    text("DOMARIX_PORTAL_DB_USER", &c.serverDbUser);
    text("DOMARIX_PORTAL_DB_PASS", &c.serverDbPass);
    text("DOMARIX_DB_NAME", &c.dbName);
    text("DOMARIX_SQL_DIR", &c.sqlDir);
    text("DOMARIX_DB_REPLY_HOST", &c.replyDbHost);
    text("DOMARIX_PORTAL_VERSION", &c.appVersion);
    text("DOMARIX_PORTAL_APP_URL", &c.appUrl);
    text("DOMARIX_PORTAL_CRYPTKEY", &c.cryptKey);
    text("DOMARIX_FTP_HOST", &c.ftpHost);
    text("DOMARIX_FTP_USER", &c.ftpUser);
    text("DOMARIX_FTP_PASS", &c.ftpPass);
    text("DOMARIX_PORTAL_FILES", &c.filesDir);
    text("DOMARIX_PORTAL_REPLY_DIR", &c.replyDir);
    text("DOMARIX_PORTAL_TLS_CERT", &c.tlsCertFile);
    text("DOMARIX_PORTAL_TLS_KEY", &c.tlsKeyFile);

    // Parsed as int and then narrowed; readPort has already bounded them to 0..65535, so the cast
    // is exact.
    int port = 0;
    int tlsPort = 0;
    if (!readPort(values, QStringLiteral("DOMARIX_PORTAL_PORT"), true, &port, error) ||
        !readPort(values, QStringLiteral("DOMARIX_PORTAL_TLS_PORT"), true, &tlsPort, error) ||
        !readPort(values, QStringLiteral("DOMARIX_DB_PORT"), false, &c.dbPort, error) ||
        !readPort(values, QStringLiteral("DOMARIX_DB_REPLY_PORT"), false, &c.replyDbPort, error) ||
        !readPort(values, QStringLiteral("DOMARIX_FTP_PORT"), false, &c.ftpPort, error))
        return std::nullopt;
    c.port = quint16(port);
    c.tlsPort = quint16(tlsPort);
    // A certificate without its key, or a key without a certificate, is refused rather than
    // running without TLS.
    if (c.tlsCertFile.isEmpty() != c.tlsKeyFile.isEmpty()) {
        *error = QStringLiteral("DOMARIX_PORTAL_TLS_CERT and DOMARIX_PORTAL_TLS_KEY go together");
        return std::nullopt;
    }

    if (values.contains(QStringLiteral("DOMARIX_PORTAL_MAX_BODY"))) {
        bool ok = false;
        c.maxBodySize = values.value(QStringLiteral("DOMARIX_PORTAL_MAX_BODY")).toLongLong(&ok);
        // Values below 1024 and values that are not numbers are refused.
        if (!ok || c.maxBodySize < 1024) {
            *error = QStringLiteral("DOMARIX_PORTAL_MAX_BODY is not a size of at least 1024 bytes");
            return std::nullopt;
        }
    }
    if (!readPositive(values, QStringLiteral("DOMARIX_PORTAL_HEAD_TIMEOUT_MS"), &c.headTimeoutMs, error) ||
        !readPositive(values, QStringLiteral("DOMARIX_PORTAL_BODY_TIMEOUT_MS"), &c.bodyTimeoutMs, error) ||
        !readPositive(values, QStringLiteral("DOMARIX_PORTAL_IDLE_TIMEOUT_MS"), &c.idleTimeoutMs, error) ||
        !readPositive(values, QStringLiteral("DOMARIX_PORTAL_MIN_BODY_RATE"), &c.minBodyRate, error) ||
        !readPositive(values, QStringLiteral("DOMARIX_PORTAL_MAX_CONNECTIONS_PER_ADDRESS"),
                      &c.maxConnectionsPerAddress, error) ||
        !readPositive(values, QStringLiteral("DOMARIX_PORTAL_MAX_CONNECTIONS"), &c.maxConnections, error))
        return std::nullopt;
    // The only key that must be present.
    if (c.dbUser.isEmpty()) {
        *error = QStringLiteral("DOMARIX_DB_USER is not set in %1").arg(path);
        return std::nullopt;
    }
    return c;
}

// The order matters: ftpHost falls back to replyDbHost after that has itself fallen back to
// dbHost, so an unset FTP host ends up as dbHost.
void PortalConfig::settleDefaults(quint16 boundPort) {
    port = boundPort;
    if (replyDbHost.isEmpty())
        replyDbHost = dbHost;
    if (replyDbPort == 0)
        replyDbPort = dbPort;
    if (ftpHost.isEmpty())
        ftpHost = replyDbHost;
    if (cryptKey.isEmpty())
        cryptKey = QString::fromLatin1(authcrypto::DefaultCryptKey);
    if (appUrl.isEmpty()) {
        // A wildcard listen address cannot be connected to, so the URL uses the loopback address
        // instead.
        const bool anyAddress =
            listenAddress == QLatin1String("0.0.0.0") || listenAddress == QLatin1String("::");
        QString host = anyAddress ? QStringLiteral("127.0.0.1") : listenAddress;
        // IPv6 literals need brackets in a URL, e.g. "::1" becomes "[::1]".
        if (host.contains(u':'))
            host = u'[' + host + u']';
        appUrl =
            QStringLiteral("http://%1:%2/download/Domarix_%3_setup.exe").arg(host).arg(port).arg(appVersion);
    }
}
