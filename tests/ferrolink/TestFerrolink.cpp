// Ferrolink end to end: a real MariaDB reached through a real tinyproxy (with and without Basic
// authentication) by way of the relay; bulk bytes both ways; the failures it reports; its command line.
#include "FerrolinkProcess.h"
#include "FreePort.h"
#include "LocalPortalEnv.h"
#include "ScriptedProxy.h"
#include "TinyproxyProcess.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {

// Builds the eight positional values: proxy host, proxy port, local port, authentication flag,
// login, password, target host and target port. An empty login gives flag "0" and "-" for both
// login and password. With login "relayuser" the flag is "1" and the password is passed as given,
// including "-" to mean it is read from standard input.
QStringList relayArguments(quint16 proxyPort, quint16 localPort, const QString& login,
                           const QString& password, quint16 targetPort) {
    const bool auth = !login.isEmpty();
    return {QStringLiteral("127.0.0.1"),        QString::number(proxyPort),
            QString::number(localPort),         auth ? QStringLiteral("1") : QStringLiteral("0"),
            auth ? login : QStringLiteral("-"), auth ? password : QStringLiteral("-"),
            QStringLiteral("127.0.0.1"),        QString::number(targetPort)};
}

// Opens a MariaDB session at the relay's local port; returns the error text, empty on success.
QString queryThrough(quint16 localPort, const LocalPortalEnv& env, QString* currentUser) {
    // The connection name includes the port so each call registers its own. The inner block
    // destroys the `db` handle before `removeDatabase`, which must not find the connection still
    // in use.
    const QString name = QStringLiteral("relay-%1").arg(localPort);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(localPort);
        db.setUserName(env.dbUser);
        db.setPassword(env.dbPass);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The query fails unless it returns a row whose first value is 1; the second value,
            // the server's view of the user, is handed back for the caller to check.
            if (!q.exec(QStringLiteral("SELECT 1, CURRENT_USER()")) || !q.next() || q.value(0).toInt() != 1)
                error = QStringLiteral("SELECT 1 failed: ") + q.lastError().text();
            else
                *currentUser = q.value(1).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

class TestFerrolink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void databaseThroughTunnel_data();
    void databaseThroughTunnel();
    void bulkBytesBothWays();
    void reportsFailures_data();
    void reportsFailures();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
    void busyLocalPortEndsTheRelay();
    void attachedRelay_data();
    void attachedRelay();
    void loginWithEmptyPasswordFillsSevenValues();
    void passwordHiddenFromProcessList();
    void hostileSetups_data();
    void hostileSetups();

private:
    LocalPortalEnv m_env;
};

void TestFerrolink::initTestCase() {
    QString error;
    // Failing here aborts every test, since all of them read ports and credentials from `m_env`.
    QVERIFY2(LocalPortalEnv::load(&m_env, &error), qPrintable(error));
}

void TestFerrolink::databaseThroughTunnel_data() {
    QTest::addColumn<QString>("proxyUser");
    QTest::addColumn<bool>("passwordOnInput"); // "-" in the password's place, the password on stdin
    QTest::newRow("open proxy") << QString() << false;
    QTest::newRow("basic auth") << QStringLiteral("relayuser") << false;
    QTest::newRow("basic auth, password on standard input") << QStringLiteral("relayuser") << true;
}

void TestFerrolink::databaseThroughTunnel() {
    QFETCH(QString, proxyUser);
    QFETCH(bool, passwordOnInput);
    const QString proxyPass = QStringLiteral("Relay-Pass-8812");
    // The proxy only allows tunnels to the database port; an empty `proxyUser` runs it without
    // authentication and without a password.
    TinyproxyProcess proxy({quint16(m_env.dbPort)}, proxyUser, proxyUser.isEmpty() ? QString() : proxyPass);
    QString error;
    QVERIFY2(proxy.start(&error), qPrintable(error));
    const quint16 local = freeLoopbackPort();
    FerrolinkProcess relay(relayArguments(proxy.port(), local, proxyUser,
                                          passwordOnInput ? QStringLiteral("-") : proxyPass,
                                          quint16(m_env.dbPort)));
    if (passwordOnInput)
        relay.setInput(proxyPass.toUtf8() + "\r\n");
    QVERIFY2(relay.start(&error), qPrintable(error));

    // Two sessions one after the other: each connection gets its own tunnel.
    for (int i = 0; i < 2; ++i) {
        QString user;
        const QString failure = queryThrough(local, m_env, &user);
        QVERIFY2(failure.isEmpty(),
                 qPrintable(failure + "\nrelay log:\n" + relay.log() + "\nproxy log:\n" + proxy.log()));
        QVERIFY(user.startsWith(m_env.dbUser + "@"));
    }
    QVERIFY2(proxy.log().contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(m_env.dbPort)),
             qPrintable(proxy.log()));
    QVERIFY(relay.log().contains(QStringLiteral("tunnel to 127.0.0.1:%1 open").arg(m_env.dbPort)));
    // Only the proxy password is checked for absence from the relay's log; the login may appear.
    QVERIFY(!relay.log().contains(proxyPass));
}

void TestFerrolink::bulkBytesBothWays() {
    // An echo service as the target: what goes up must come back unchanged.
    QTcpServer echo;
    QVERIFY(echo.listen(QHostAddress::LocalHost, 0));
    // Each accepted socket echoes whatever it reads and deletes itself on disconnect; all of this
    // runs on the test's event loop.
    connect(&echo, &QTcpServer::newConnection, this, [&echo] {
        QTcpSocket* s = echo.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    TinyproxyProcess proxy({echo.serverPort()});
    QString error;
    QVERIFY2(proxy.start(&error), qPrintable(error));
    const quint16 local = freeLoopbackPort();
    FerrolinkProcess relay(relayArguments(proxy.port(), local, {}, {}, echo.serverPort()));
    QVERIFY2(relay.start(&error), qPrintable(error));

    // 6 MiB of random bytes from a fixed seed, so failures repeat. `fillRange` writes `size/4`
    // 32-bit words, which covers every byte because 6 MiB is a multiple of 4.
    QByteArray payload(6 * 1024 * 1024, '\0');
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32*>(payload.data()), payload.size() / 4);
    QTcpSocket client;
    QByteArray back;
    connect(&client, &QTcpSocket::readyRead, this, [&] { back += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, local);
    QVERIFY(client.waitForConnected(5000));
    client.write(payload);
    // `QTRY_COMPARE_WITH_TIMEOUT` spins the event loop, which is what lets the echo server and the
    // client's `readyRead` slot run; it waits up to 60 s.
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), payload.size(), 60000);
    QVERIFY(back == payload);

    // Closing the client side closes the tunnel.
    client.disconnectFromHost();
    // Only checks that "connection 1" shows up in the log within the default 10 s after the client
    // disconnects.
    QVERIFY(relay.waitForLog(QStringLiteral("connection 1")));
}

void TestFerrolink::reportsFailures_data() {
    QTest::addColumn<QString>("setup"); // "wrong-password", "no-login", "no-proxy", "port-not-allowed"
    QTest::addColumn<QString>("logText");
    QTest::newRow("wrong proxy password") << "wrong-password"
                                          << "the proxy login or password is wrong";
    QTest::newRow("proxy wants a login") << "no-login"
                                         << "the proxy wants a login";
    QTest::newRow("proxy not listening") << "no-proxy"
                                         << "cannot reach the proxy";
    QTest::newRow("target port not allowed") << "port-not-allowed"
                                             << "refused the tunnel";
}

void TestFerrolink::reportsFailures() {
    QFETCH(QString, setup);
    QFETCH(QString, logText);
    const QString secret = QStringLiteral("Never-Logged-771");
    // Authentication is required for "wrong-password" and "no-login". The relay is given the login
    // only in "wrong-password", together with a wrong secret; in "no-login" it sends none.
    const bool auth = setup == "wrong-password" || setup == "no-login";
    // For "port-not-allowed" the proxy allows only an unused port, so a CONNECT to the database
    // port is refused.
    const quint16 allowed = setup == "port-not-allowed" ? freeLoopbackPort() : quint16(m_env.dbPort);
    TinyproxyProcess proxy({allowed}, auth ? QStringLiteral("relayuser") : QString(),
                           QStringLiteral("right-pass"));
    QString error;
    // In "no-proxy" this free port has no listener. `start()` must still succeed, so the relay
    // listens before it ever reaches the proxy.
    quint16 proxyPort = freeLoopbackPort();
    if (setup != "no-proxy") {
        QVERIFY2(proxy.start(&error), qPrintable(error));
        proxyPort = proxy.port();
    }
    const quint16 local = freeLoopbackPort();
    FerrolinkProcess relay(relayArguments(proxyPort, local,
                                          setup == "wrong-password" ? "relayuser" : QString(), secret,
                                          quint16(m_env.dbPort)));
    QVERIFY2(relay.start(&error), qPrintable(error));

    QString user;
    // A client connection is what makes the relay try the proxy; the query itself must fail.
    QVERIFY(!queryThrough(local, m_env, &user).isEmpty());
    QVERIFY2(relay.waitForLog(logText), qPrintable(relay.log()));
    QVERIFY(!relay.log().contains(secret));
}

void TestFerrolink::refusesBadCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList() << "expected 8 values";
    // Nine values are given here, one more than the eight expected.
    QTest::newRow("too many") << QStringList{"h", "1", "2", "0", "-", "-", "t", "3", "x"}
                              << "expected 8 values";
    QTest::newRow("proxy port text") << QStringList{"h", "80a", "9071", "0", "-", "-", "t", "3306"}
                                     << "proxy port";
    QTest::newRow("proxy port zero") << QStringList{"h", "0", "9071", "0", "-", "-", "t", "3306"}
                                     << "proxy port";
    QTest::newRow("negative local port")
        << QStringList{"h", "3128", "-1", "0", "-", "-", "t", "3306"} << "local port";
    QTest::newRow("flag 2") << QStringList{"h", "3128", "9071", "2", "-", "-", "t", "3306"}
                            << "authentication flag";
    // The flag is "1" but the login is "-", so no login is given.
    QTest::newRow("flag without login")
        << QStringList{"h", "3128", "9071", "1", "-", "p", "t", "3306"} << "no login";
    QTest::newRow("target port too big")
        << QStringList{"h", "3128", "9071", "0", "-", "-", "t", "65536"} << "target port";
}

void TestFerrolink::refusesBadCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    FerrolinkProcess relay(arguments);
    // Exit code 2 is what the relay is expected to return for a refused command line; `runToEnd`
    // gives -1 if it keeps running past 10 s.
    QCOMPARE(relay.runToEnd(), 2);
    QVERIFY2(relay.log().contains(message), qPrintable(relay.log()));
}

void TestFerrolink::busyLocalPortEndsTheRelay() {
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    FerrolinkProcess relay(
        relayArguments(freeLoopbackPort(), taken.serverPort(), {}, {}, quint16(m_env.dbPort)));
    // A local port already in use gives exit code 1, apart from the 2 used for command-line
    // errors. The proxy port is never reached, since listening fails first.
    QCOMPARE(relay.runToEnd(), 1);
    QVERIFY2(relay.log().contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(taken.serverPort())),
             qPrintable(relay.log()));
}

void TestFerrolink::attachedRelay_data() {
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<bool>("passwordOnInput");
    QTest::newRow("the port asked for is free") << false << false;
    QTest::newRow("the port asked for is taken") << true << false;
    QTest::newRow("taken port, password on standard input") << true << true;
}

void TestFerrolink::attachedRelay() {
    // Started as Domarix starts it: takes a free port when the one asked for is taken, names it,
    // relays, and ends by itself (exit code 0, no signal) once its standard input closes.
    QFETCH(bool, portTaken);
    QFETCH(bool, passwordOnInput);
    const QString proxyUser = QStringLiteral("relayuser");
    const QString proxyPass = QStringLiteral("Relay-Pass-8812");
    TinyproxyProcess proxy({quint16(m_env.dbPort)}, proxyUser, proxyPass);
    QString error;
    QVERIFY2(proxy.start(&error), qPrintable(error));
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    // `taken` keeps listening for the whole test, so the port it holds stays busy while the relay
    // starts.
    const quint16 asked = portTaken ? taken.serverPort() : freeLoopbackPort();
    FerrolinkProcess relay(QStringList{"--attached"} +
                           relayArguments(proxy.port(), asked, proxyUser,
                                          passwordOnInput ? QStringLiteral("-") : proxyPass,
                                          quint16(m_env.dbPort)));
    if (passwordOnInput)
        relay.setInput(proxyPass.toUtf8() + "\n");
    // Standard input must stay open: its closing is what ends an attached relay, checked at the
    // end of this test.
    relay.keepInputOpen();
    QVERIFY2(relay.start(&error), qPrintable(error));
    // The leading newline anchors the match at the start of a log line.
    QVERIFY2(relay.waitForLog("\nport "), qPrintable(relay.log()));
#ifdef Q_OS_LINUX
    // The option before the values moves the password's place: still blanked.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(relay.pid()));
    // `/proc/<pid>/cmdline` holds the arguments separated by NUL bytes; the password must not be
    // among them even though `--attached` shifts its position.
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    QVERIFY(!cmdline.readAll().contains(proxyPass.toUtf8()));
#endif
    const quint16 port = relay.reportedPort();
    QVERIFY2(port != 0, qPrintable(relay.log()));
    // With the asked-for port busy, the relay must name some other port; otherwise exactly the one
    // asked for.
    if (portTaken)
        QVERIFY(port != asked);
    else
        QCOMPARE(port, asked);

    QString user;
    const QString failure = queryThrough(port, m_env, &user);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + "\nrelay log:\n" + relay.log()));
    QVERIFY(user.startsWith(m_env.dbUser + "@"));
    QVERIFY(!relay.log().contains(proxyPass));

    // Closing input should end the relay by itself: a normal exit with code 0 within 5 s, not a
    // kill by the destructor.
    relay.closeInput();
    QVERIFY2(relay.waitForEnd(5000), "the relay kept running after its standard input closed");
    QCOMPARE(relay.exitStatus(), QProcess::NormalExit);
    QCOMPARE(relay.exitCode(), 0);
    QVERIFY2(relay.log().contains("standard input ended"), qPrintable(relay.log()));
}

void TestFerrolink::loginWithEmptyPasswordFillsSevenValues() {
    // "%s %s" with an empty password leaves seven values on the command line.
    FerrolinkProcess relay({"127.0.0.1", QString::number(freeLoopbackPort()),
                            QString::number(freeLoopbackPort()), "1", "relayuser", "127.0.0.1",
                            QString::number(m_env.dbPort)});
    QString error;
    QVERIFY2(relay.start(&error), qPrintable(error));
    // `start()` already waited for the listening line, so these startup lines are checked at once,
    // without waiting.
    QVERIFY2(relay.log().contains(QStringLiteral("relaying to 127.0.0.1:%1").arg(m_env.dbPort)),
             qPrintable(relay.log()));
    QVERIFY(relay.log().contains("as relayuser"));
}

void TestFerrolink::passwordHiddenFromProcessList() {
#ifdef Q_OS_LINUX
    const QString secret = QStringLiteral("Cmdline-Secret-55");
    FerrolinkProcess relay(
        relayArguments(freeLoopbackPort(), freeLoopbackPort(), "relayuser", secret, quint16(m_env.dbPort)));
    QString error;
    QVERIFY2(relay.start(&error), qPrintable(error));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(relay.pid()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    // Read while the relay is running; the login is expected to remain visible, only the secret is
    // hidden.
    const QByteArray text = cmdline.readAll();
    QVERIFY(text.contains("relayuser"));
    QVERIFY2(!text.contains(secret.toUtf8()), text.constData());
#else
    QSKIP("process command lines are read from /proc only on Linux");
#endif
}

void TestFerrolink::hostileSetups_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("proxy forges log lines and terminal escapes") << "forged-status";
    QTest::newRow("client stops sending and waits for the reply") << "half-close";
    QTest::newRow("proxy at the relay's own port") << "own-port";
    QTest::newRow("proxy named localhost at the relay's own port") << "own-port-name";
}

void TestFerrolink::hostileSetups() {
    QFETCH(QString, kind);
    const quint16 local = freeLoopbackPort();
    // Both cases set the proxy port equal to the local port, once by number and once with the name
    // "localhost"; the relay must refuse them with code 2.
    if (kind.startsWith("own-port")) {
        const QString host = kind == "own-port" ? "127.0.0.1" : "localhost";
        FerrolinkProcess relay({host, QString::number(local), QString::number(local), "0", "-", "-",
                                "127.0.0.1", QString::number(m_env.dbPort)});
        QCOMPARE(relay.runToEnd(), 2);
        QVERIFY2(relay.log().contains(QStringLiteral("is this relay's own local port")),
                 qPrintable(relay.log()));
        return;
    }
#ifndef Q_OS_UNIX
    QSKIP("the stand-in proxy uses POSIX sockets");
#else
    const bool forged = kind == "forged-status";
    // The forged answer is a 403 status line followed by an ESC byte, a newline and text shaped
    // like a relay log line.
    ScriptedProxy proxy(forged ? QByteArray("HTTP/1.1 403 No\x1b[2J\n2001-01-01T00:00:00.000 Ferrolink: "
                                            "connection 9: tunnel to evil open\r\n\r\n")
                               : QByteArray("HTTP/1.1 200 Connection established\r\n\r\n"));
    QVERIFY(proxy.port() != 0);
    // Port 3306 is only sent in the CONNECT request; the scripted proxy never contacts it.
    FerrolinkProcess relay(relayArguments(proxy.port(), local, {}, {}, 3306));
    QString error;
    QVERIFY2(relay.start(&error), qPrintable(error));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, local);
    // Connecting is what makes the relay contact the proxy; a relay started without a client would
    // not see the answer.
    QVERIFY(client.waitForConnected(5000));
    if (forged) {
        QVERIFY2(relay.waitForLog("refused the tunnel"), qPrintable(relay.log()));
        const QString log = relay.log();
        // The relay must log the proxy's status text with control bytes written as `\x1b` and
        // `\x0a`. Then no raw ESC byte remains and the forged text cannot start a line of its own.
        QVERIFY2(log.contains("HTTP/1.1 403 No\\x1b[2J\\x0a2001-01-01T00:00:00.000 Ferrolink: connection 9"),
                 qPrintable(log));
        QVERIFY(!log.contains(QChar(0x1b)));
        QVERIFY(!log.contains("\n2001-01-01"));
        return;
    }
    client.write("question");
    QVERIFY(client.waitForBytesWritten(5000));
    // The write half is closed on the raw descriptor, which the proxy sees as end of stream and
    // answers; the read half stays open for the reply.
    QCOMPARE(::shutdown(int(client.socketDescriptor()), SHUT_WR), 0);
    QByteArray reply;
    // Reads until the proxy closes the connection; the `readAll` after the loop picks up bytes
    // still buffered when the state changed.
    while (client.state() == QAbstractSocket::ConnectedState && client.waitForReadyRead(5000))
        reply += client.readAll();
    reply += client.readAll();
    QVERIFY2(reply == "reply:question", qPrintable(reply + "\nrelay log:\n" + relay.log()));
#endif
}

QTEST_GUILESS_MAIN(TestFerrolink)
#include "TestFerrolink.moc"
