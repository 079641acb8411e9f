// Ferrolink: relays a local port to a database server through an HTTP proxy.
// Usage: Ferrolink PROXY_HOST PROXY_PORT LOCAL_PORT AUTH LOGIN PASSWORD TARGET_HOST TARGET_PORT
// (PASSWORD "-" with AUTH 1: the password is the first line of standard input)
#include "RelayLog.h"
#include "RelayOptions.h"
#include "RelayServer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

namespace {

// Blanks the password in the process's own copy of the command line, so that process lists that
// read it back show stars instead.
void hidePassword(int argc, char* argv[], const RelayOptions& options) {
    if (!options.proxyAuth || options.passwordFromInput || options.proxyPassword.isEmpty() || argc < 7)
        return;
    std::memset(argv[6], '*', std::strlen(argv[6]));
}

// The first line of standard input, without its line end (UTF-8).
QString readPasswordLine() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QString();
    QByteArray line = input.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrolink"));

    QString error;
    auto options = RelayOptions::parse(QCoreApplication::arguments().mid(1), &error);
    if (!options) {
        relayLog(error);
        return 2;
    }
    if (options->passwordFromInput)
        options->proxyPassword = readPasswordLine();
    hidePassword(argc, argv, *options);
    if (options->proxyIsLocalPort()) {
        relayLog(QStringLiteral("the proxy %1:%2 is this relay's own local port")
                     .arg(options->proxyHost)
                     .arg(options->proxyPort));
        return 2;
    }

    RelayServer server(*options);
    if (!server.listen()) {
        relayLog(QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(options->localPort)
                     .arg(server.errorString()));
        return 1;
    }
    relayLog(QStringLiteral("listening on 127.0.0.1:%1, relaying to %2:%3 through the proxy %4:%5%6")
                 .arg(server.port())
                 .arg(options->targetHost)
                 .arg(options->targetPort)
                 .arg(options->proxyHost)
                 .arg(options->proxyPort)
                 .arg(options->proxyAuth ? QStringLiteral(" as ") + options->proxyLogin : QString()));
    return app.exec();
}
