// Sign-in to the main window over a slow link: from the user pressing OK in the sign-in dialog until
// the main window is usable (built, shown, painted). The portal sign-in goes to a portal server of
// the benchmark's own through one relay, the database connection through another; both relays delay
// every piece of traffic in both directions. The benchmark's portal server differs from the local
// portal only in that its sign-in reply names the database relay as the database's address.
//
// Runs the program's own dialog, sign-in and main window, at 0 and 30 ms round trip, over http and
// https. Reports the HTTP requests and connections, the round trips of the database connection
// before its first statement, the statements (the connection's SQL monitor), the time until the
// connection is open and the main window usable, and the floor: the round trips that cannot be
// avoided (the sign-in reply, the database handshake, one round trip for the independent statements)
// times the round trip.
//
// Usage: bench_signin [DATABASE] [ROUNDS] [VERBOSE]
// Runs with the local portal's values in the environment (portal.env sourced); DATABASE (default
// "ostrel") must hold the demo user "user".
#include "AppLook.h"
#include "BenchSupport.h"
#include "CommandDispatcher.h"
#include "ConnectDlg.h"
#include "DataMod.h"
#include "DatabaseSession.h"
#include "DelayRelay.h"
#include "DomarixApplication.h"
#include "HSDialogs.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "PortalServerProcess.h"
#include "PortalSignIn.h"
#include "ProxyPasswordStore.h"
#include "RegisterTable.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "SqlMonitor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A demo account of the local portal (demo and large data sets alike).
const QString Login = QStringLiteral("user");
const QString Password = QStringLiteral("user");

// The round trips that cannot be avoided, counted in halves. The connections' TCP handshakes are not
// delayed by the relay (it accepts at once and reaches the server on loopback), so they do not count.
constexpr int SignInHalves = 2;    // the sign-in request and its reply
constexpr int HandshakeHalves = 3; // the database server's greeting (½), then the login and its answer
constexpr int StatementHalves = 2; // the statements need the connection, not each other's results
constexpr int TlsHalves = 2;       // over https: the TLS 1.3 hello and the server's answer

double FloorTrips(bool tls) {
    return (SignInHalves + HandshakeHalves + StatementHalves + (tls ? TlsHalves : 0)) / 2.0;
}

struct Figures {
    qint64 connectedNanos = 0; // until the first statement: signed in, connection open and set up
    qint64 usableNanos = 0;
    int httpRequests = 0; // sign-in requests the portal answered (its log)
    int httpConnections = 0;
    int httpTrips = 0; // round trips on the portal's link
    int dbConnections = 0;
    int connectTrips = 0; // database round trips before the first statement
    int dbTrips = 0;
    QStringList statements;
};

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    for (const MessageSeam::Message& m : MessageSeam::history())
        std::fprintf(stderr, "  message: %s\n", qPrintable(m.text));
    std::exit(1);
}

// The links of one measurement and what the portal server logged.
struct Links {
    const TDelayRelayThread& http;
    const TDelayRelayThread& db;
    const PortalServerProcess& portal;
    int signIns() const { return int(portal.log().count(QLatin1String("sign-in of "))); }
};

// One sign-in as the user makes it: the dialog filled and OK pressed (the clock starts), the portal's
// reply, the version check, the database connection, the main window shown and painted.
Figures SignInOnce(const QString& database, const Links& links) {
    ConPrm = TConPrm();
    AppPrm = TAppPrm();
    AppPrm.AAppDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');
    // A message would wait for the user: it is answered, and the round fails.
    MessageSeam::reset();
    MessageSeam::setNextAnswers({mrOk, mrOk, mrOk, mrOk});

    Figures f;
    const int signIns = links.signIns();
    const int httpConnections = links.http.Connections();
    const int httpTrips = links.http.RoundTrips();
    const int dbConnections = links.db.Connections();
    const int dbTrips = links.db.RoundTrips();
    QElapsedTimer clock;

    TDM dm;
    TDatabaseSession session(dm);
    session.setDatabaseName(database);
    QObject::connect(&dm.monitor(), &SqlMonitor::linesAppended, [&](const QStringList& block) {
        if (!block.value(0).startsWith(QLatin1String("--Section")))
            return;
        if (f.statements.isEmpty()) {
            f.connectedNanos = clock.nsecsElapsed();
            f.connectTrips = links.db.RoundTrips() - dbTrips;
        }
        f.statements << block.value(2);
    });

    // The user: once the dialog is up, types the login and password and presses OK.
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TConnectDlgForm*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        user.stop();
        dlg->findChild<QLineEdit*>(QStringLiteral("edUserLog"))->setText(Login);
        dlg->findChild<QLineEdit*>(QStringLiteral("edUserPwd"))->setText(Password);
        clock.start();
        dlg->findChild<QPushButton*>(QStringLiteral("btnConnect"))->click();
    });
    user.start();

    // As the program starts; a failed sign-in ends the round instead of asking again.
    TSignInEnd end = TSignInEnd::Cancelled;
    RunCommand([&] {
        if (RunConnectDialog())
            end = PortalSignIn(session, [] { return false; });
    });
    if (end != TSignInEnd::Connected || !MessageSeam::history().isEmpty())
        Fail(QStringLiteral("the sign-in did not reach the main window"));
    {
        TMainForm mainForm;
        mainForm.showMaximized();
        Paint(mainForm);
        f.usableNanos = clock.nsecsElapsed();
        f.httpConnections = links.http.Connections() - httpConnections;
        f.httpTrips = links.http.RoundTrips() - httpTrips;
        f.dbConnections = links.db.Connections() - dbConnections;
        f.dbTrips = links.db.RoundTrips() - dbTrips;
        if (!MessageSeam::history().isEmpty())
            Fail(QStringLiteral("the main window reported a problem"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    f.httpRequests = links.signIns() - signIns;
    return f;
}

void UsePortal(const QString& url, const QString& caFile) {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    settings.setValue(QStringLiteral("Portal/Url"), url);
    settings.setValue(QStringLiteral("Portal/CaFile"), caFile);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DomarixApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Domarix"));
    const QString database = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ostrel");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool verbose = argc > 3 && std::atoi(argv[3]) != 0;

    // The benchmark's settings and password store entry, never the user's.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ProxyPasswordStore::setServiceName(QStringLiteral("Domarix-bench-signin"));
    ApplyAppLook(app);
    RegisterWindows();

    LocalPortalEnv portalEnv;
    portalEnv.dbHost = BenchEnv("DOMARIX_DB_HOST");
    portalEnv.dbPort = BenchEnv("DOMARIX_DB_PORT").toInt();
    portalEnv.dbUser = BenchEnv("DOMARIX_DB_USER");
    portalEnv.dbPass = BenchEnv("DOMARIX_DB_PASS");
    portalEnv.tlsCert = BenchEnv("DOMARIX_PORTAL_TLS_CERT");
    portalEnv.tlsKey = BenchEnv("DOMARIX_PORTAL_TLS_KEY");
    portalEnv.caFile = BenchEnv("DOMARIX_PORTAL_CA_FILE");
    if (portalEnv.dbPort == 0 || portalEnv.dbUser.isEmpty()) {
        std::fprintf(stderr, "the local portal's values are not set: source its portal.env\n");
        return 1;
    }
    const bool withTls = !portalEnv.tlsCert.isEmpty() && !portalEnv.caFile.isEmpty();

    std::printf("sign-in to the main window over delaying relays, database %s, medians of %d rounds\n",
                qPrintable(database), rounds);
    std::printf("%-6s %4s %4s %5s %5s %4s %6s %5s %6s %9s %8s %6s %8s %7s %6s\n", "portal", "rtt", "req",
                "conns", "trips", "db", "setup", "stmts", "trips", "connected", "usable", "floor", "floor ms",
                "x floor", "link");
    std::vector<double> direct(2, 0.0);
    for (const int rtt : {0, 30}) {
        // The database relay first: the benchmark's portal names it in its reply.
        const TDelayRelayThread dbRelay(quint16(portalEnv.dbPort), rtt / 2);
        PortalServerProcess portal(
            portalEnv, {{QStringLiteral("DOMARIX_DB_NAME"), database},
                        {QStringLiteral("DOMARIX_DB_REPLY_HOST"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("DOMARIX_DB_REPLY_PORT"), QString::number(dbRelay.Port())},
                        {QStringLiteral("DOMARIX_PORTAL_VERSION"), OwnProductVersion()}});
        QString error;
        if (!portal.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const TDelayRelayThread httpRelay(portal.port(), rtt / 2);
        std::unique_ptr<TDelayRelayThread> tlsRelay;
        if (withTls && portal.tlsPort())
            tlsRelay = std::make_unique<TDelayRelayThread>(portal.tlsPort(), rtt / 2);
        for (int variant = 0; variant < (tlsRelay ? 2 : 1); ++variant) {
            const bool tls = variant == 1;
            const Links links{tls ? *tlsRelay : httpRelay, dbRelay, portal};
            UsePortal(QStringLiteral("%1://127.0.0.1:%2").arg(tls ? "https" : "http").arg(links.http.Port()),
                      tls ? portalEnv.caFile : QString());
            SignInOnce(database, links); // warms the servers' caches and the program's
            std::vector<qint64> usable;
            std::vector<qint64> connected;
            Figures f;
            for (int r = 0; r < rounds; ++r) {
                f = SignInOnce(database, links);
                usable.push_back(f.usableNanos);
                connected.push_back(f.connectedNanos);
            }
            if (verbose && rtt == 0) {
                for (const QString& s : f.statements)
                    std::printf("    | %s\n", qPrintable(s.simplified().left(160)));
            }
            const double usableMs = Median(usable) / 1e6;
            if (rtt == 0)
                direct[variant] = usableMs;
            const double floorTrips = FloorTrips(tls);
            const double floorMs = floorTrips * rtt;
            std::printf("%-6s %4d %4d %5d %5d %4d %6d %5d %6d %9.1f %8.1f %6.1f %8.1f",
                        tls ? "https" : "http", rtt, f.httpRequests, f.httpConnections, f.httpTrips,
                        f.dbConnections, f.connectTrips, int(f.statements.size()), f.dbTrips,
                        Median(connected) / 1e6, usableMs, floorTrips, floorMs);
            if (rtt > 0)
                std::printf(" %8.2f %6.1f", usableMs / floorMs, usableMs - direct[variant]);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf(
        "per sign-in: req, conns, trips: the portal's sign-in requests, HTTP connections and round trips; "
        "db: database connections; setup: database round trips before the first statement (handshake, "
        "driver, session settings); stmts: statements (SQL monitor); trips: all database round trips; "
        "connected: until the first statement; floor: round trips that cannot be avoided (the greeting "
        "counts ½); connected, usable, floor ms, link in ms; link: usable minus usable at 0 ms\n");
    return 0;
}
