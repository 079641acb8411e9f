// The real portal-server program held to its deadlines and limits: clients that trickle their
// requests or send nothing, hoard connections, send more than a script takes, or read late; a
// stalled database that must not hold up requests the server can refuse by themselves.
#include "PortalServerProcess.h"
#include "RawHttpClient.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <QThread>

namespace {

// The database of the servers under test: it accepts connections and never answers.
QTcpServer& stalledDatabase() {
    static QTcpServer server;
    if (!server.isListening())
        server.listen(QHostAddress::LocalHost);
    return server;
}

LocalPortalEnv stalledEnv() {
    LocalPortalEnv env;
    env.dbHost = "127.0.0.1";
    env.dbPort = stalledDatabase().serverPort();
    env.dbUser = "nobody";
    return env;
}

QByteArray multipart(const QList<QPair<QByteArray, QByteArray>>& fields) {
    QByteArray body;
    for (const auto& field : fields)
        body += "--b\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" + field.second +
                "\r\n";
    return body + "--b--\r\n";
}

} // namespace

class TestServerLimits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void trickledRequestsAreCut_data();
    void trickledRequestsAreCut();
    void steadyBodyGetsTheTimeItsLengthNeeds();
    void silentConnectionIsClosed();
    void scriptsTakeBodiesOfTheirSize_data();
    void scriptsTakeBodiesOfTheirSize();
    void requestsAreCheckedBeforeTheDatabase();
    void filesGoOutWholeToLateReaders();
    void readerThatStopsIsDropped();
    void connectionsPerAddressAreCapped();

private:
    QString writeDownload(const QString& name, const QByteArray& content);

    std::unique_ptr<PortalServerProcess> m_server;
};

void TestServerLimits::initTestCase() {
    m_server =
        std::make_unique<PortalServerProcess>(stalledEnv(), QMap<QString, QString>{
                                                                {"DOMARIX_PORTAL_HEAD_TIMEOUT_MS", "700"},
                                                                {"DOMARIX_PORTAL_BODY_TIMEOUT_MS", "1200"},
                                                            });
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

QString TestServerLimits::writeDownload(const QString& name, const QByteArray& content) {
    const QString folder = QDir(m_server->workDir()).filePath(QStringLiteral("files/download"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

void TestServerLimits::trickledRequestsAreCut_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("head") << QByteArray("GET /ap.php HTTP/1.1\r\nHost: x\r\n");
    QTest::newRow("body") << QByteArray("POST /ap.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n");
}

void TestServerLimits::trickledRequestsAreCut() {
    // One byte every 100 ms keeps the connection busy, but the request is due as a whole.
    QFETCH(QByteArray, start);
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(start);
    RawHttpResponse r;
    for (int i = 0; i < 40 && r.status == 0; ++i) {
        client.send(start.startsWith("GET") ? "X" : "a");
        r = client.readResponse(100);
    }
    QCOMPARE(r.status, 408);
    QVERIFY(client.waitClosed());
}

void TestServerLimits::steadyBodyGetsTheTimeItsLengthNeeds() {
    // 60,000 bytes at about 33 KB/s take 1.8 s: past the body deadline of 1.2 s, within the time
    // the length needs at the least rate (1.2 s + 3 s).
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send("POST /ap.php HTTP/1.1\r\nHost: x\r\nContent-Length: 60000\r\n\r\n");
    for (int i = 0; i < 6; ++i) {
        client.send(QByteArray(10000, 'a'));
        QThread::msleep(300);
    }
    const RawHttpResponse r = client.readResponse();
    QCOMPARE(r.status, 200);
}

void TestServerLimits::silentConnectionIsClosed() {
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    QVERIFY(client.waitClosed(3000));
}

void TestServerLimits::scriptsTakeBodiesOfTheirSize_data() {
    // 100: the body is wanted (the interim answer); 413: refused before it is sent.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("status");
    const qint64 mib = 1024 * 1024;
    QTest::newRow("sign-in, small") << QByteArray("/ap.php") << qint64(2000) << 100;
    QTest::newRow("sign-in, 70 KB") << QByteArray("/ap.php") << qint64(70000) << 413;
    QTest::newRow("documents, 10 MiB file") << QByteArray("/fm.php") << 10 * mib + 2000 << 100;
    QTest::newRow("documents, 11 MiB") << QByteArray("/fm.php") << 11 * mib << 413;
    QTest::newRow("gallery, 20 MiB receipts") << QByteArray("/fp.php") << 20 * mib << 100;
    QTest::newRow("gallery, 40 MiB") << QByteArray("/fp.php") << 40 * mib << 413;
    QTest::newRow("no script") << QByteArray("/nothing.php") << qint64(1) * mib << 413;
}

void TestServerLimits::scriptsTakeBodiesOfTheirSize() {
    QFETCH(QByteArray, path);
    QFETCH(qint64, length);
    QFETCH(int, status);
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send("POST " + path + " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
                QByteArray::number(length) + "\r\n\r\n");
    QCOMPARE(client.readResponse().status, status);
}

void TestServerLimits::requestsAreCheckedBeforeTheDatabase() {
    // The database of this server never answers; a request the script refuses on its own fields is
    // answered without waiting for it.
    const QByteArray body =
        multipart({{"user", "not-a-digest"}, {"org_inn", "7701234567"}, {"fname", "x.pdf"}});
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send("POST /fm.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                "Content-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const RawHttpResponse r = client.readResponse(1500);
    QCOMPARE(r.status, 200);
    QVERIFY2(r.body != "ok" && !r.body.isEmpty(), r.body.constData());
}

void TestServerLimits::filesGoOutWholeToLateReaders() {
    // Requests for a file larger than any buffer, sent at once by a client that reads only later:
    // each answer is the whole file, in order, and other clients are served meanwhile.
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7919) >> 5);
    QVERIFY(!writeDownload(QStringLiteral("big.bin"), content).isEmpty());
    const int count = 8;
    RawHttpClient late;
    QVERIFY(late.connectTo(m_server->port()));
    QByteArray requests;
    for (int i = 0; i < count; ++i)
        requests += "GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n";
    late.send(requests);

    RawHttpClient other;
    QVERIFY(other.connectTo(m_server->port()));
    other.send("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(other.readResponse().status, 404);

    for (int i = 0; i < count; ++i) {
        const RawHttpResponse r = late.readResponse();
        QCOMPARE(r.status, 200);
        QVERIFY2(r.body == content,
                 qPrintable(QStringLiteral("response %1: %2 bytes").arg(i).arg(r.body.size())));
    }
}

void TestServerLimits::readerThatStopsIsDropped() {
    // A response the client stops taking ends the connection once it made no progress in time.
    const QByteArray content(48 * 1024 * 1024, 'z');
    QVERIFY(!writeDownload(QStringLiteral("huge.bin"), content).isEmpty());
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send("GET /download/huge.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    QThread::msleep(2500); // reads nothing for twice the server's deadline
    const RawHttpResponse r = client.readResponse(3000);
    QCOMPARE(r.status, 0); // cut short
    QVERIFY(client.waitClosed());
}

void TestServerLimits::connectionsPerAddressAreCapped() {
    PortalServerProcess server(stalledEnv(), {{"DOMARIX_PORTAL_MAX_CONNECTIONS_PER_ADDRESS", "3"}});
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    std::vector<std::unique_ptr<RawHttpClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawHttpClient>());
        QVERIFY(held.back()->connectTo(server.port()));
        held.back()->send("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(held.back()->readResponse().status, 404); // served and kept alive
    }
    RawHttpClient refused;
    QVERIFY(refused.connectTo(server.port()));
    QCOMPARE(refused.readResponse().status, 503);
    QVERIFY(refused.waitClosed());

    held.pop_back(); // one goes: a new one is served
    int status = 503;
    for (int attempt = 0; attempt < 50 && status == 503; ++attempt) {
        QThread::msleep(20);
        RawHttpClient next;
        QVERIFY(next.connectTo(server.port()));
        next.send("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        status = next.readResponse().status;
    }
    QCOMPARE(status, 404);
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "TestServerLimits.moc"
