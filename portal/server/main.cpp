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
    parser.process(app);

    if (!parser.isSet(configOption)) {
        logLine(QStringLiteral("no --config given"));
        return 2;
    }
    QString error;
    auto loaded = PortalConfig::load(parser.value(configOption), &error);
    if (!loaded) {
        logLine(error);
        return 2;
    }
    PortalConfig config = *loaded;
    if (parser.isSet(filesOption))
        config.filesDir = parser.value(filesOption);
    if (parser.isSet(replyDirOption))
        config.replyDir = parser.value(replyDirOption);
    if (!config.filesDir.isEmpty() && !QDir().mkpath(config.filesDir)) {
        logLine(QStringLiteral("cannot create the file area %1").arg(config.filesDir));
        return 2;
    }

    if (parser.isSet(seedOption)) {
        const int written = seedDemoFiles(config, &error);
        if (written < 0) {
            logLine(QStringLiteral("demo files: %1").arg(error));
            return 1;
        }
        logLine(QStringLiteral("demo files: %1 written").arg(written));
        return 0;
    }

    const QHostAddress address(config.listenAddress);
    if (address.isNull()) {
        logLine(QStringLiteral("DOMARIX_PORTAL_LISTEN is not an address: %1").arg(config.listenAddress));
        return 2;
    }

    ScriptRegistry scripts;
    HttpServer server(scripts, config.maxBodySize);
    if (!server.listen(address, config.port)) {
        logLine(QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(config.listenAddress)
                    .arg(config.port)
                    .arg(server.errorString()));
        return 1;
    }
    config.settleDefaults(server.port());
    scripts.add(std::make_unique<SignInScript>(config));
    scripts.add(std::make_unique<DownloadScript>(config));
    scripts.add(std::make_unique<DocFileScript>(config));
    scripts.add(std::make_unique<PhotoFileScript>(config));
    scripts.add(std::make_unique<OrgFilesScript>(config));

    logLine(QStringLiteral("listening on %1:%2 (database %3 at %4:%5)")
                .arg(config.listenAddress)
                .arg(server.port())
                .arg(config.dbName, config.dbHost)
                .arg(config.dbPort));
    if (!config.replyDir.isEmpty())
        logLine(QStringLiteral("test mode: prepared sign-in replies from %1").arg(config.replyDir));
    return app.exec();
}
