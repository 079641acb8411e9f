// The portal server's HTTP handling, spoken to over a loopback socket: routing, keep-alive,
// pipelining, interim answers and the refusal of requests it cannot read.
#include "PortalServerProcess.h"
#include "RawHttpClient.h"

#include <QTest>

// One server process serves every test in the class. It is started in initTestCase, and each test
// opens its own raw loopback connection to it.
class TestHttpServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void unknownPathIsNotFound();
    void keepAliveServesSeveralRequests();
    void pipelinedRequestsAreAnsweredInOrder();
    void expectContinueGetsInterimAnswer();
    void unreadableRequests_data();
    void unreadableRequests();

private:
    std::unique_ptr<PortalServerProcess> m_server;
};

void TestHttpServer::initTestCase() {
    // No database is needed for what is tested here.
    LocalPortalEnv env;
    env.dbHost = "127.0.0.1";
    env.dbPort = 9;
    env.dbUser = "nobody";
    // The 4096-byte body limit set here is what the "body over the limit" row exceeds by one byte
    // with a Content-Length of 4097.
    m_server = std::make_unique<PortalServerProcess>(
        env, QMap<QString, QString>{{"DOMARIX_PORTAL_MAX_BODY", "4096"}});
    QString error;
    // The start error is shown if the server fails to launch. A failure in initTestCase makes
    // QTest skip the remaining tests of the class.
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

void TestHttpServer::unknownPathIsNotFound() {
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // "Connection: close" asks the server to end the connection after its answer, and waitClosed
    // checks that it does.
    client.send("GET /fm.php.bak HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const RawHttpResponse r = client.readResponse();
    QCOMPARE(r.status, 404);
    QVERIFY(client.waitClosed());
}

void TestHttpServer::keepAliveServesSeveralRequests() {
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // Without a Connection header an HTTP/1.1 request stays open, so all three requests travel on
    // one socket. The script answers each one with status 200 and an "error:" text.
    for (int i = 0; i < 3; ++i) {
        client.send("GET /ap.php HTTP/1.1\r\nHost: x\r\n\r\n");
        const RawHttpResponse r = client.readResponse();
        QCOMPARE(r.status, 200);
        QVERIFY(r.head.contains("Connection: keep-alive"));
        QVERIFY(r.body.startsWith("error:"));
    }
    // Only this last request asks for close, and the server must close the connection after
    // answering it.
    client.send("GET /ap.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(client.readResponse().status, 200);
    QVERIFY(client.waitClosed());
}

void TestHttpServer::pipelinedRequestsAreAnsweredInOrder() {
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // Three requests are sent in a single write. Their answers must come back in the same order.
    // The HTTP/1.0 request carries no keep-alive, so its answer says close and the socket is then
    // shut.
    client.send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\nGET /ap.php HTTP/1.1\r\nHost: x\r\n\r\n"
                "GET /ap.php HTTP/1.0\r\n\r\n");
    QCOMPARE(client.readResponse().status, 404);
    QCOMPARE(client.readResponse().status, 200);
    const RawHttpResponse last = client.readResponse();
    QCOMPARE(last.status, 200);
    QVERIFY(last.head.contains("Connection: close"));
    QVERIFY(client.waitClosed());
}

void TestHttpServer::expectContinueGetsInterimAnswer() {
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // Only the head is sent. The server must send the interim 100 answer before the 5 body bytes
    // arrive, and the final answer after they do.
    client.send("POST /ap.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Type: text/plain\r\n"
                "Content-Length: 5\r\n\r\n");
    QCOMPARE(client.readResponse().status, 100);
    client.send("hello");
    const RawHttpResponse r = client.readResponse();
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.startsWith("error:"));
}

// In each row the server must answer with the given status and then close. The statuses are 505
// for HTTP/2.0, 411 for a chunked body, 413 above the 4096-byte limit, and 431 for a 70000-byte
// header line.
void TestHttpServer::unreadableRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("no request line") << QByteArray("GARBAGE\r\n\r\n") << 400;
    QTest::newRow("relative target") << QByteArray("GET ap.php HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("HTTP/2") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << 400;
    QTest::newRow("bad length") << QByteArray("POST /ap.php HTTP/1.1\r\nContent-Length: 1x\r\n\r\n") << 400;
    QTest::newRow("negative length") << QByteArray("POST /ap.php HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                                     << 400;
    QTest::newRow("chunked body")
        << QByteArray("POST /ap.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 411;
    QTest::newRow("body over the limit")
        << QByteArray("POST /ap.php HTTP/1.1\r\nContent-Length: 4097\r\n\r\n") << 413;
    QTest::newRow("head over the limit") << "GET / HTTP/1.1\r\nX-Fill: " + QByteArray(70000, 'a') + "\r\n\r\n"
                                         << 431;
}

void TestHttpServer::unreadableRequests() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(request);
    QCOMPARE(client.readResponse().status, status);
    QVERIFY(client.waitClosed());
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "TestHttpServer.moc"
