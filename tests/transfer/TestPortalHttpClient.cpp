/*
 * Checks the portal HTTP client against local servers. A loopback peer records the raw request,
 * showing which headers the client sends, how much upload progress it reports, and whether a
 * cookie from one reply comes back with the next request. A started portal server process with a
 * TLS port checks that an https request gets through only when the client was given the authority
 * that signed the portal's certificate and the host matches it. Each test drives its request
 * through finish, which runs a local event loop until the reply ends or ten seconds pass.
 */
#include "ForeignAuthority.h"
#include "LocalPortalEnv.h"
#include "PortalHttpClient.h"
#include "PortalServerProcess.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A loopback peer that keeps the request it received (head and body) and answers "ok".
class RecordingPeer : public QObject {
public:
    // The server listens on a free loopback port chosen by the system (port 0), so several peers
    // can run at once; url() reads the port back.
    RecordingPeer() {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            // Data accumulates across readyRead calls, because a large upload arrives in many
            // pieces; the answer goes out only once the head and the whole body are in.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                received += socket->readAll();
                const qsizetype headEnd = received.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QByteArray lengthLine = "content-length: ";
                // The header name is searched in a lower-cased copy, so any capitalisation
                // matches; with no such header the length is 0, and a GET is answered as soon as
                // its head is in.
                const qsizetype at = received.toLower().indexOf(lengthLine);
                const qsizetype length = at < 0
                                             ? 0
                                             : received
                                                   .mid(at + lengthLine.size(),
                                                        received.indexOf("\r\n", at) - at - lengthLine.size())
                                                   .toLongLong();
                // For example, a head ending at offset 120 with a 300000-byte body needs 120 + 4 +
                // 300000 = 300124 bytes before the answer is written.
                if (received.size() < headEnd + 4 + length)
                    return;
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: s=1\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/fm.php").arg(server.serverPort())); }
    // Everything before the blank line, so tests search the headers without the body.
    QByteArray head() const { return received.left(received.indexOf("\r\n\r\n")); }

    QTcpServer server;
    QByteArray received;
};

class TestPortalHttpClient : public QObject {
    Q_OBJECT
private:
    static QByteArray finish(QNetworkReply* reply) {
        QEventLoop loop;
        // The ten-second timer keeps a reply that never finishes from hanging the test; the loop
        // is skipped when the reply has already ended, since finished would not be emitted again.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->readAll();
        // deleteLater deletes only once control returns to the event loop, so callers may still
        // read the reply's error and attributes right after finish returns.
        reply->deleteLater();
        return body;
    }

private slots:
    // The portal sees the headers it knows, and every byte of the body is reported as sent.
    void uploadReportsHeadersAndProgress() {
        RecordingPeer peer;
        qint64 reported = 0;
        int reports = 0;
        TPortalHttpClient client([&](qint64 bytes) {
            reported += bytes;
            ++reports;
        });
        // 300000 bytes, so the upload may be reported in more than one step; only the sum and at
        // least one report are checked.
        const QByteArray body(300000, 'x');
        QNetworkRequest request(peer.url());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QCOMPARE(finish(client.post(request, body)), QByteArray("ok"));
        QCOMPARE(reported, qint64(body.size()));
        QVERIFY(reports >= 1);
        const QByteArray head = peer.head();
        QVERIFY2(head.contains("Accept: text/html, */*\r\n"), head.constData());
        QVERIFY2(head.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), head.constData());
    }

    // Cookies the portal sets come back with the next request.
    void cookiesAreKept() {
        RecordingPeer first;
        TPortalHttpClient client({});
        finish(client.get(QNetworkRequest(first.url())));
        // The second peer is on the same address with another port, so the cookie set by the first
        // reply is expected with this request.
        RecordingPeer second;
        finish(client.get(QNetworkRequest(second.url())));
        QVERIFY2(second.head().contains("Cookie: s=1"), second.head().constData());
    }

    // Over https the portal's certificate must come from the given authorities and name its host;
    // otherwise no request reaches the portal.
    void httpsChecksThePortalsCertificate_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("authority"); // "local", "foreign" or "" (the system's)
        QTest::addColumn<bool>("reached");
        QTest::newRow("the local portal's authority") << "127.0.0.1"
                                                      << "local" << true;
        QTest::newRow("another authority") << "127.0.0.1"
                                           << "foreign" << false;
        QTest::newRow("only the system's authorities") << "127.0.0.1"
                                                       << "" << false;
        QTest::newRow("host name not in the certificate") << "localhost"
                                                          << "local" << false;
    }
    void httpsChecksThePortalsCertificate() {
        QFETCH(QString, host);
        QFETCH(QString, authority);
        QFETCH(bool, reached);
        LocalPortalEnv env;
        QString error;
        QVERIFY2(LocalPortalEnv::load(&env, &error), qPrintable(error));
        PortalServerProcess portal(env, {});
        QVERIFY2(portal.start(&error), qPrintable(error));
        // A zero TLS port means the portal started without a certificate, and no https case could
        // be checked.
        QVERIFY2(portal.tlsPort() != 0, "the local portal has no TLS certificate: start it again");
        QTemporaryDir dir;
        QString caFile = env.caFile;
        if (authority == "foreign")
            caFile = makeForeignAuthority(dir.path(), &error);
        QVERIFY2(!caFile.isEmpty(), qPrintable(error));

        TPortalHttpClient client({});
        // With an empty authority no certificates are set, which leaves the client on the system's
        // authorities.
        if (!authority.isEmpty())
            client.setCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
        QNetworkReply* reply = client.get(QNetworkRequest(
            QUrl(QStringLiteral("https://%1:%2/no-such-file").arg(host).arg(portal.tlsPort()))));
        finish(reply);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Reaching the portal shows as its 404 for the missing file; otherwise the handshake fails
        // and the portal's log holds no trace of the path.
        if (reached) {
            QCOMPARE(status, 404);
        } else {
            QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
            QVERIFY(!portal.log().contains(QStringLiteral("/no-such-file")));
        }
    }
};

QTEST_MAIN(TestPortalHttpClient)
#include "TestPortalHttpClient.moc"
