// portal-server: the local portal's HTTP server.
// Usage: portal-server --config STATE/portal.env --files STATE/files [--reply-dir DIR]
//        portal-server --config STATE/portal.env --files STATE/files --seed-demo-files
#include "DemoFiles.h"
#include "DocFileScript.h"
#include "DownloadScript.h"
#include "HttpServer.h"
#include "OrgFilesScript.h"
#include "PhotoFileScript.h"
#include "PortalConfig.h"
#include "ScriptRegistry.h"
#include "ServerLog.h"
#include "SignInScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// The server's TLS settings from its certificate (the first of the file; the rest are sent along as
// its chain) and its private key; nothing when either cannot be read.
std::optional<QSslConfiguration> tlsConfiguration(const PortalConfig& config, QString* error) {
    // Every PEM certificate in the file is read, in file order; an empty list means a missing file
    // or no parsable certificate.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(config.tlsCertFile, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("no certificate in %1").arg(config.tlsCertFile);
        return std::nullopt;
    }
    QFile keyFile(config.tlsKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(config.tlsKeyFile, keyFile.errorString());
        return std::nullopt;
    }
    const QByteArray pem = keyFile.readAll();
    // The same bytes are tried as an EC key first, then as an RSA key.
    QSslKey key(pem, QSsl::Ec);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Rsa);
    if (key.isNull()) {
        *error = QStringLiteral("no EC or RSA private key in %1").arg(config.tlsKeyFile);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    return tls;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("portal-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local portal's HTTP server."));
    parser.addHelpOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("Settings file (KEY=VALUE lines)."), QStringLiteral("file"));
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("The portal's file area."),
                                         QStringLiteral("dir"));
    const QCommandLineOption replyDirOption(
        QStringLiteral("reply-dir"), QStringLiteral("Test mode: hand-made sign-in replies, LOGIN.txt each."),
        QStringLiteral("dir"));
    const QCommandLineOption seedOption(QStringLiteral("seed-demo-files"),
                                        QStringLiteral("Write the missing files of the demo data and end."));
    parser.addOptions({configOption, filesOption, replyDirOption, seedOption});
    // process() handles --help and unknown options itself and ends the program for them.
    parser.process(app);

    if (!parser.isSet(configOption)) {
        logLine(QStringLiteral("no --config given"));
        // Exit code 2 marks bad arguments or settings, and 1 marks failures at run time such as a
        // port that cannot be bound or demo files that cannot be written.
        return 2;
    }
    QString error;
    auto loaded = PortalConfig::load(parser.value(configOption), &error);
    if (!loaded) {
        logLine(error);
        return 2;
    }
    // --files and --reply-dir, when given, override the settings file.
    PortalConfig config = *loaded;
    if (parser.isSet(filesOption))
        config.filesDir = parser.value(filesOption);
    if (parser.isSet(replyDirOption))
        config.replyDir = parser.value(replyDirOption);
    // The file area is created before seeding or serving; an empty filesDir is left alone.
    if (!config.filesDir.isEmpty() && !QDir().mkpath(config.filesDir)) {
        logLine(QStringLiteral("cannot create the file area %1").arg(config.filesDir));
        return 2;
    }

    // Seeding writes the missing demo files and ends without opening any port.
    if (parser.isSet(seedOption)) {
        const int written = seedDemoFiles(config, &error);
        if (written < 0) {
            logLine(QStringLiteral("demo files: %1").arg(error));
            return 1;
        }
        logLine(QStringLiteral("demo files: %1 written").arg(written));
        return 0;
    }

    // listenAddress must be a literal address; a host name parses as null and stops the start-up
    // here.
    const QHostAddress address(config.listenAddress);
    if (address.isNull()) {
        logLine(QStringLiteral("DOMARIX_PORTAL_LISTEN is not an address: %1").arg(config.listenAddress));
        return 2;
    }

    // The registry is filled only after the ports are bound. No request is served before
    // app.exec(), so the scripts are still in place before the first request.
    ScriptRegistry scripts;
    HttpServer server(scripts, config);
    if (!server.listen(address, config.port)) {
        logLine(QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(config.listenAddress)
                    .arg(config.port)
                    .arg(server.errorString()));
        return 1;
    }
    // The TLS port opens only after the plain one is bound. A TLS failure still ends the program
    // with the plain port already listening.
    if (config.tlsEnabled()) {
        const auto tls = tlsConfiguration(config, &error);
        if (!tls) {
            logLine(error);
            return 2;
        }
        if (!server.listenTls(address, config.tlsPort, *tls)) {
            logLine(QStringLiteral("cannot listen with TLS on %1:%2: %3")
                        .arg(config.listenAddress)
                        .arg(config.tlsPort)
                        .arg(server.tlsErrorString()));
            return 1;
        }
        // Logged before the plain port: whoever waits for that line finds this one already there.
        logLine(
            QStringLiteral("listening with TLS on %1:%2").arg(config.listenAddress).arg(server.tlsPort()));
    }
    // Given the port actually bound, so settled values can depend on it; the scripts are added
    // after this.
    config.settleDefaults(server.port());
    // SignInScript keeps a reference to this local config, which lives until app.exec() returns.
    scripts.add(std::make_unique<SignInScript>(config));
    scripts.add(std::make_unique<DownloadScript>(config));
    scripts.add(std::make_unique<DocFileScript>(config));
    scripts.add(std::make_unique<PhotoFileScript>(config));
    scripts.add(std::make_unique<OrgFilesScript>(config));

    // Written only after every script is registered, so a process waiting for this line finds the
    // server ready to answer.
    logLine(QStringLiteral("listening on %1:%2 (database %3 at %4:%5)")
                .arg(config.listenAddress)
                .arg(server.port())
                .arg(config.dbName, config.dbHost)
                .arg(config.dbPort));
    if (!config.replyDir.isEmpty())
        logLine(QStringLiteral("test mode: prepared sign-in replies from %1").arg(config.replyDir));
    return app.exec();
}
