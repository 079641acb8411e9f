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
        QTest::newRow("no login: password ignored")
            << ""
            << "typed anyway" << QStringList{"proxy.lan", "3128", "9071", "0", "-", "-", "portal.lan", "3306"}
            << "proxy.lan 3128 9071 0 - - portal.lan 3306";
        QTest::newRow("login and password")
            << "ivan"
            << "s3cret" << QStringList{"proxy.lan", "3128", "9071", "1", "ivan", "-", "portal.lan", "3306"}
            << "proxy.lan 3128 9071 1 ivan *** portal.lan 3306";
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

    void localPortIsAParameter() {
        TConPrm con;
        con.APHost = QStringLiteral("127.0.0.1");
        con.APPort = 8888;
        QCOMPARE(BridgeArguments(con, QStringLiteral("127.0.0.1"), 3306, 40123).at(2),
                 QStringLiteral("40123"));
    }
};

QTEST_GUILESS_MAIN(TestProxyBridge)
#include "TestProxyBridge.moc"
