/*
 * Runs a real sign-in and database connection through a tinyproxy instance. initTestCase creates
 * the test database and user, starts the portal on that database, and writes its URL into the
 * redirected settings. Each row fills the global ConPrm and AppPrm through signInThroughProxy and
 * runs PortalSignIn on a TDatabaseSession. It then checks the bridge process's command line, the
 * messages recorded by MessageSeam and the proxy's log, and confirms that ending the session ends
 * the bridge. A wrong proxy password must end sign-in as Cancelled and leave no bridge pid.
 */
#include "DatabaseSession.h"
#include "FreePort.h"
#include "LocalPortalEnv.h"
#include "MessageSeam.h"
#include "PortalServerProcess.h"
#include "PortalSignIn.h"
#include "PortalUsers.h"
#include "ProxyPasswordStore.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "TestDb.h"
#include "TinyproxyProcess.h"

#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// Sign-in and database connection through an HTTP proxy: tinyproxy on loopback, our relay
// Ferrolink started by the program, the portal server and MariaDB.
class TestProxyMode : public QObject {
    Q_OBJECT
    QTemporaryDir m_settingsDir;
    std::unique_ptr<TestDb> m_db;
    // Started in initTestCase with m_db's database name in its environment, so it has to be
    // created after m_db.
    std::unique_ptr<PortalServerProcess> m_portal;
    // The CA file from the local portal environment; when it is empty, the https row fails with a
    // hint to restart the portal.
    QString m_caFile;
    // The id given to the test user, compared with AppPrm.AUserID after sign-in.
    int m_userId = 0;

    // The sign-in values of the test user, through the proxy on `port` with that proxy login.
    static void signInThroughProxy(int port, const QString& login, const QString& password) {
        // History is cleared so each sign-in is checked against its own messages only.
        MessageSeam::reset();
        // Both global parameter sets are replaced as a whole, so no value from an earlier row
        // carries over.
        ConPrm = TConPrm();
        AppPrm = TAppPrm();
        AppPrm.AAppDir = QStringLiteral(DOMARIX_APP_DIR);
        ConPrm.AUserLog = QStringLiteral("via.proxy");
        ConPrm.AUserPwd = QStringLiteral("Pw-Proxy-3");
        ConPrm.APUsed = true;
        ConPrm.APHost = QStringLiteral("127.0.0.1");
        ConPrm.APPort = port;
        ConPrm.APLogin = login;
        ConPrm.APPass = password;
    }

private slots:
    void initTestCase() {
        // Settings go to the temporary directory, which keeps the test's portal URL and proxy data
        // out of the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        ProxyPasswordStore::setServiceName(QStringLiteral("Domarix-test-proxy"));
        m_db = std::make_unique<TestDb>();
        m_userId = AddPortalUser(*m_db, QStringLiteral("via.proxy"), QStringLiteral("Pw-Proxy-3"),
                                 QStringLiteral("7707083893"));
        LocalPortalEnv env;
        QString error;
        QVERIFY2(LocalPortalEnv::load(&env, &error), qPrintable(error));
        m_portal = std::make_unique<PortalServerProcess>(
            env, QMap<QString, QString>{{QStringLiteral("DOMARIX_DB_NAME"), m_db->name()}});
        QVERIFY2(m_portal->start(&error), qPrintable(error));
        m_caFile = env.caFile;
        // The plain URL is the default; the https row switches it, and that row's guard switches
        // it back.
        QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"))
            .setValue(QStringLiteral("Portal/Url"), m_portal->url());
    }
    void cleanupTestCase() {
        m_portal.reset();
        m_db.reset();
    }

    void signInAndConnectThroughProxy_data() {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("portTaken"); // another program listens on the bridge's usual port
        QTest::newRow("no proxy authentication") << false << ""
                                                 << "" << false;
        QTest::newRow("Basic proxy authentication") << false << "plogin"
                                                    << "Proxy-Pw-9" << false;
        QTest::newRow("https, Basic proxy authentication") << true << "plogin"
                                                           << "Proxy-Pw-9" << false;
        QTest::newRow("bridge port taken") << false << "plogin"
                                           << "Proxy-Pw-9" << true;
    }
    void signInAndConnectThroughProxy() {
        QFETCH(bool, https);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, portTaken);
        QVERIFY2(!https || (m_portal->tlsPort() != 0 && !m_caFile.isEmpty()),
                 "the local portal has no TLS certificate: start it again with portal-start.sh");
        QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
        settings.setValue(QStringLiteral("Portal/Url"), https ? m_portal->tlsUrl() : m_portal->url());
        settings.setValue(QStringLiteral("Portal/CaFile"), https ? m_caFile : QString());
        // Restores the plain URL and drops the CA file even when a check below fails, so the next
        // row starts from the plain setup.
        auto plainAgain = qScopeGuard([this] {
            QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
            settings.setValue(QStringLiteral("Portal/Url"), m_portal->url());
            settings.remove(QStringLiteral("Portal/CaFile"));
        });
        TinyproxyProcess proxy({}, login, password);
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));

        signInThroughProxy(proxy.port(), login, password);

        TDM dm;
        auto session = std::make_unique<TDatabaseSession>(dm);
        session->setDatabaseName(m_db->name());
        QTcpServer otherProgram;
        if (portTaken) {
            // Port 0 lets the system pick a free port. Handing that busy port to the session
            // checks that sign-in still works when the bridge cannot have that port; the expected
            // message reads bridgePort() afterwards.
            QVERIFY(otherProgram.listen(QHostAddress::LocalHost, 0));
            session->setBridgePort(otherProgram.serverPort());
        } else {
            session->setBridgePort(freeLoopbackPort());
        }
        // Only two messages are expected, so one of the three queued answers goes unused.
        MessageSeam::setNextAnswers({mrOk, mrOk, mrOk});
        const TSignInEnd end = PortalSignIn(*session, [] { return false; });
        const qint64 bridge = session->bridgePid();
        // Signals the bridge on every exit from the test, including a failed check before the
        // session would end it.
        auto stopBridge = qScopeGuard([bridge] {
            if (bridge > 0)
                ::kill(pid_t(bridge), SIGTERM);
        });
        QVERIFY(bridge > 0);
        // The proxy password reached the bridge without standing on its command line.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(bridge));
        // Linux lists a process's arguments in /proc/<pid>/cmdline separated by NUL bytes, so the
        // search covers every argument.
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        const QByteArray bridgeCommandLine = cmdline.readAll();
        QVERIFY(bridgeCommandLine.contains("Ferrolink"));
        if (!password.isEmpty())
            QVERIFY2(!bridgeCommandLine.contains(password.toUtf8()), bridgeCommandLine.constData());
        QCOMPARE(end, TSignInEnd::Connected);
        QCOMPARE(AppPrm.AUserID, m_userId);
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT COUNT(user_id) FROM Users")), 1);

        const auto& h = MessageSeam::history();
        QCOMPARE(h.size(), 2);
        // Matches the auth fields of BridgeCommandLine: flag 0 with two dashes, or flag 1 with the
        // login and a masked password.
        const QString auth = login.isEmpty() ? QStringLiteral("0 - -") : QStringLiteral("1 plogin ***");
        QCOMPARE(h[0].text,
                 QStringLiteral("Запускаем прокси-мост (Ferrolink.exe):\r\n127.0.0.1 %1 %2 %3 127.0.0.1 %4")
                     .arg(proxy.port())
                     .arg(session->bridgePort())
                     .arg(auth)
                     .arg(AppPrm.ASQLPort));
        QCOMPARE(h[1].text, QStringLiteral("Мост запустился"));

        // Both the sign-in and the database connection went through the proxy.
        const QString log = proxy.log();
        // The log must name the portal's port, showing that sign-in went through the proxy, and a
        // CONNECT with the SQL port, showing the database connection did too.
        QVERIFY2(log.contains(QStringLiteral(":%1").arg(https ? m_portal->tlsPort() : m_portal->port())),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("CONNECT")) && log.contains(QString::number(AppPrm.ASQLPort)),
                 qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("Pw-Proxy-3")));

        // The session's end ends the bridge it started.
        dm.close();
        session.reset();
        // Signal 0 only tests whether the process exists, and -1 means the bridge is gone.
        QCOMPARE(::kill(pid_t(bridge), 0), -1);
    }

    void wrongProxyPasswordFails() {
        TinyproxyProcess proxy({}, QStringLiteral("plogin"), QStringLiteral("Proxy-Pw-9"));
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        signInThroughProxy(proxy.port(), QStringLiteral("plogin"), QStringLiteral("wrong"));
        TDM dm;
        TDatabaseSession session(dm);
        session.setBridgePort(freeLoopbackPort());
        MessageSeam::setNextAnswer(mrOk);
        // The single queued mrOk answers the one failure message. No bridge pid remains
        // afterwards.
        QCOMPARE(PortalSignIn(session, [] { return false; }), TSignInEnd::Cancelled);
        QCOMPARE(session.bridgePid(), 0);
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history()[0].text,
                 QStringLiteral("Не удалось подключиться к системе с заданными параметрами входа\r\n"));
    }
};

QTEST_MAIN(TestProxyMode)
#include "TestProxyMode.moc"
