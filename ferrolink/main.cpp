// Ferrolink: relays a local port to a database server through an HTTP proxy.
// Usage: Ferrolink [--attached] PROXY_HOST PROXY_PORT LOCAL_PORT AUTH LOGIN PASSWORD TARGET_HOST TARGET_PORT
// (PASSWORD "-" with AUTH 1: the password is the first line of standard input; --attached: see
// RelayOptions.h)
#include "ParentLink.h"
#include "RelayLog.h"
#include "RelayOptions.h"
#include "RelayServer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstring>

namespace {

// Blanks the password in the process's own copy of the command line, so that process lists that
// read it back show stars instead.
void hidePassword(int argc, char* argv[], const RelayOptions& options) {
    const int index = options.attached ? 7 : 6;
    if (!options.proxyAuth || options.passwordFromInput || options.proxyPassword.isEmpty() || argc <= index)
        return;
    std::memset(argv[index], '*', std::strlen(argv[index]));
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
        options->proxyPassword = readInputLine();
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
    if (options->attached) {
        // The starting program reads the port from here (it may differ from LOCAL_PORT).
        std::printf("port %u\n", unsigned(server.port()));
        std::fflush(stdout);
        watchInputEnd([] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    relayLog(QStringLiteral("standard input ended: the starting program is gone or done"));
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        });
    }
    return app.exec();
}
