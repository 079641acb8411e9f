/*
 * Checks how the proxy bridge is launched. BridgeArguments builds its argument list, BridgeInput
 * builds the bytes written to its standard input, BridgeCommandLine builds the text shown to the
 * user, and BridgePortForSession picks the local port for a Windows session.
 */
#include "ProxyBridge.h"

#include <QTest>

class TestProxyBridge : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        // The eight arguments are the proxy host, the proxy port, the local port, an
        // authentication flag, the login or "-", a "-" where the password would stand, then the
        // target host and the target port.
        QTest::newRow("no login: password ignored")
            << ""
            << "typed anyway" << QStringList{"proxy.lan", "3128", "9071", "0", "-", "-", "portal.lan", "3306"}
            << "proxy.lan 3128 9071 0 - - portal.lan 3306";
        QTest::newRow("login and password")
            << "ivan"
            << "s3cret" << QStringList{"proxy.lan", "3128", "9071", "1", "ivan", "-", "portal.lan", "3306"}
            << "proxy.lan 3128 9071 1 ivan *** portal.lan 3306";
        // With a login but no password, the input is a bare "\n" and the shown line has an empty
        // field where "***" would stand.
        QTest::newRow("login, empty password")
            << "ivan"
            << "" << QStringList{"proxy.lan", "3128", "9071", "1", "ivan", "-", "portal.lan", "3306"}
            << "proxy.lan 3128 9071 1 ivan  portal.lan 3306";
    }
    void commandLine() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        TConPrm con;
        con.APUsed = true;
        con.APHost = QStringLiteral("proxy.lan");
        con.APPort = 3128;
        con.APLogin = login;
        con.APPass = password;
        // The password goes to the bridge's standard input, never onto its command line.
        QCOMPARE(BridgeArguments(con, QStringLiteral("portal.lan"), 3306), args);
        QCOMPARE(BridgeInput(con), login.isEmpty() ? QByteArray() : password.toUtf8() + '\n');
        const QString line = BridgeCommandLine(con, QStringLiteral("portal.lan"), 3306);
        QCOMPARE(line, shown);
        if (!password.isEmpty())
            QVERIFY(!line.contains(password));
    }

    // Each Windows session has its own port; the console's is the usual one.
    void portPerSession_data() {
        QTest::addColumn<quint64>("session");
        QTest::addColumn<int>("port");
        QTest::newRow("services") << quint64(0) << 9071;
        QTest::newRow("console") << quint64(1) << 9071;
        QTest::newRow("second user") << quint64(2) << 9072;
        // A session n above 1 gets port 9071 + n - 1, so session 41 gets 9111.
        QTest::newRow("41st session") << quint64(41) << 9111;
        QTest::newRow("last port") << quint64(65535 - 9071 + 1) << 65535;
        // Session 56466 would need port 65536, so the port wraps back to 9071.
        QTest::newRow("past the last port") << quint64(65535 - 9071 + 2) << 9071;
    }
    void portPerSession() {
        QFETCH(quint64, session);
        QFETCH(int, port);
        QCOMPARE(BridgePortForSession(session), port);
    }

    void localPortIsAParameter() {
        TConPrm con;
        con.APHost = QStringLiteral("127.0.0.1");
        con.APPort = 8888;
        // The optional fourth argument replaces the default local port, which is the third
        // argument.
        QCOMPARE(BridgeArguments(con, QStringLiteral("127.0.0.1"), 3306, 40123).at(2),
                 QStringLiteral("40123"));
    }
};

QTEST_GUILESS_MAIN(TestProxyBridge)
#include "TestProxyBridge.moc"
