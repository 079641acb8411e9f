/*
 * Turns the relay's command-line values into a RelayOptions value. It checks the value count, the
 * ports, the authentication flag and the required host and login, and puts the first problem found
 * into *error. proxyIsLocalPort resolves the proxy host to tell whether the relay would connect to
 * its own listening port.
 */
#include "RelayOptions.h"

#include <QHostAddress>
#include <QHostInfo>

namespace {

// A port must be a whole number from 1 to 65535, or from 0 when allowZero is set. Only the local
// port allows 0.
bool readPort(const QString& text, const char* what, bool allowZero, quint16* out, QString* error) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < (allowZero ? 0 : 1) || port > 65535) {
        *error = QStringLiteral("the %1 is not a port number: \"%2\"").arg(QLatin1String(what), text);
        return false;
    }
    *out = quint16(port);
    return true;
}

} // namespace

std::optional<RelayOptions> RelayOptions::parse(const QStringList& argsIn, QString* error) {
    QStringList args = argsIn;
    const bool attached = !args.isEmpty() && args.first() == QLatin1String(AttachedOption);
    if (attached)
        args.removeFirst();
    // For example, "h 8080 0 1 user t 443" has seven values with AUTH 1. An empty password is
    // inserted at index 5, so the target host and port move to indexes 6 and 7.
    if (args.size() == 7 && args[3] == QLatin1String("1"))
        args.insert(5, QString()); // login given, password empty
    if (args.size() != 8) {
        *error = QStringLiteral("expected 8 values: PROXY_HOST PROXY_PORT LOCAL_PORT AUTH LOGIN PASSWORD "
                                "TARGET_HOST TARGET_PORT, got %1")
                     .arg(args.size());
        return std::nullopt;
    }
    RelayOptions o;
    o.attached = attached;
    o.proxyHost = args[0];
    if (o.proxyHost.isEmpty() || o.proxyHost == QLatin1String("-")) {
        *error = QStringLiteral("no proxy host given");
        return std::nullopt;
    }
    if (!readPort(args[1], "proxy port", false, &o.proxyPort, error) ||
        !readPort(args[2], "local port", true, &o.localPort, error))
        return std::nullopt;
    if (args[3] != QLatin1String("0") && args[3] != QLatin1String("1")) {
        *error = QStringLiteral("the authentication flag must be 0 or 1, not \"%1\"").arg(args[3]);
        return std::nullopt;
    }
    o.proxyAuth = args[3] == QLatin1String("1");
    // With AUTH 0 the login and password values are not looked at, so any text may stand there.
    if (o.proxyAuth) {
        o.proxyLogin = args[4];
        o.passwordFromInput = args[5] == QLatin1String("-");
        if (!o.passwordFromInput)
            o.proxyPassword = args[5];
        if (o.proxyLogin.isEmpty() || o.proxyLogin == QLatin1String("-")) {
            *error = QStringLiteral("proxy authentication asked for, but no login given");
            return std::nullopt;
        }
    }
    o.targetHost = args[6];
    if (o.targetHost.isEmpty()) {
        *error = QStringLiteral("no target host given");
        return std::nullopt;
    }
    if (!readPort(args[7], "target port", false, &o.targetPort, error))
        return std::nullopt;
    return o;
}

bool RelayOptions::proxyIsLocalPort() const {
    // A local port of 0 answers false at once. The proxy port is never 0, since parse refuses it.
    if (localPort == 0 || proxyPort != localPort)
        return false;
    QList<QHostAddress> addresses;
    const QHostAddress literal(proxyHost);
    if (!literal.isNull())
        addresses.append(literal);
    else
        addresses = QHostInfo::fromName(proxyHost).addresses();
    for (const QHostAddress& address : addresses) {
        // The unspecified IPv4 and IPv6 addresses count as this machine too.
        if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) ||
            address == QHostAddress(QHostAddress::AnyIPv6))
            return true;
    }
    return false;
}
