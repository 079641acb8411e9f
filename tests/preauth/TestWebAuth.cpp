// ostrel_web_auth against the real portal server, in plain HTTP and over TLS with the local portal's
// test authority, directly and through a real tinyproxy with and without Basic authentication, and
// against loopback stand-ins that record what crosses the wire.
#include "ForeignAuthority.h"
#include "FreePort.h"
#include "LocalPortalEnv.h"
#include "PortalServerProcess.h"
#include "RecordingHttpServer.h"
#include "TestDb.h"
#include "TinyproxyProcess.h"
#include "preauth.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Set for both the server and the library in initTestCase; no slot here changes it afterwards.
const QString CryptKey = QStringLiteral("WebAuth4Test9Key");
const QString Login = QStringLiteral("user");
// The Cyrillic letters, ampersand and equals sign must survive the form encoding; the record
// written in initTestCase is made from this password.
const QString Password = QStringLiteral("Пароль &= proxy-test");

// Counts the CRLF-separated lines, with a trailing CRLF not counting as an extra empty line. An
// accepted reply has 18.
int lineCount(const QString& reply) {
    QStringList lines = reply.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return int(lines.size());
}

} // namespace

// The slots share one database and one server, and every slot that sets a CA file clears it again
// before it ends.
class TestWebAuth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void direct();
    void httpsWithTheTestAuthority();
    void httpsRefused_data();
    void httpsRefused();
    void throughProxy_data();
    void throughProxy();
    void unreachable_data();
    void unreachable();
    void passwordIsSealedOnTheWire();
    void replyBodyIsReturnedAsSent();
    void failedHttpStatusIsNoReply();
    void replySizeIsCapped_data();
    void replySizeIsCapped();
    void silentPortalEndsAtTimeLimit();

private:
    // Holds the foreign authority and the CA files that httpsRefused writes.
    QTemporaryDir m_dir;
    // The path of a CA certificate that did not issue the portal's certificate.
    QString m_foreignAuthority;
    LocalPortalEnv m_env;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<PortalServerProcess> m_server;
};

void TestWebAuth::initTestCase() {
    QString error;
    QVERIFY2(LocalPortalEnv::load(&m_env, &error), qPrintable(error));
    m_db = std::make_unique<TestDb>(TestDb::Content::Demo, TestDb::Access::PlainConnection);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    // Password of the record: "Пароль &= proxy-test" (PBKDF2-HMAC-SHA256, 1000 rounds, salt 0x01..0x10).
    QVERIFY2(
        m_db->exec(
            "UPDATE Users SET user_pass_hash = 'pbkdf2-sha256$1000$0102030405060708090a0b0c0d0e0f10$"
            "2fd131dcc71fc9fc37da6b2d3d27a619dcaacf42ddce12841ac2f0720aaf224b' WHERE user_login = 'user'"),
        qPrintable(m_db->error()));
    m_server = std::make_unique<PortalServerProcess>(
        m_env,
        QMap<QString, QString>{{"DOMARIX_DB_NAME", m_db->name()}, {"DOMARIX_PORTAL_CRYPTKEY", CryptKey}});
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // Both the TLS port and the local CA file are needed, because the https slots sign in against
    // the test authority.
    QVERIFY2(m_server->tlsPort() != 0 && !m_env.caFile.isEmpty(),
             "the local portal has no TLS certificate: start it again with portal-start.sh");
    m_foreignAuthority = makeForeignAuthority(m_dir.path(), &error);
    QVERIFY2(!m_foreignAuthority.isEmpty(), qPrintable(error));
    ostrel_set_cryptkey(CryptKey);
}

void TestWebAuth::cleanupTestCase() {
    m_server.reset();
    m_db.reset();
}

void TestWebAuth::direct() {
    const QString reply = ostrel_web_auth(m_server->url("/ap.php"), Login, Password, {}, 0, false, {}, {});
    QCOMPARE(lineCount(reply), 18);
    // The leading CRLF shows that org_inn is a line of its own, not text inside another value.
    QVERIFY(reply.contains("\r\norg_inn="));
}

void TestWebAuth::httpsWithTheTestAuthority() {
    // The local CA file is set only for this call and cleared right after, so the next slot starts
    // without one.
    ostrel_set_ca_file(m_env.caFile);
    const QString reply = ostrel_web_auth(m_server->tlsUrl("/ap.php"), Login, Password, {}, 0, false, {}, {});
    ostrel_set_ca_file({});
    QCOMPARE(lineCount(reply), 18);
    QVERIFY(reply.contains("\r\nsql_pass="));
    QCOMPARE(ostrel_tls_error(), QString());
}

void TestWebAuth::httpsRefused_data() {
    QTest::addColumn<QString>("caFile"); // "foreign", "none" (a file without a certificate) or a path
    QTest::addColumn<QString>("host");   // the host name the address gives
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<QString>("why"); // part of ostrel_tls_error()
    QTest::newRow("another authority") << "foreign"
                                       << "127.0.0.1" << false << "issuer";
    QTest::newRow("another authority, through the proxy") << "foreign"
                                                          << "127.0.0.1" << true << "issuer";
    // The local CA is trusted here, so only the host name check can fail.
    QTest::newRow("host name not in the certificate") << "local"
                                                      << "localhost" << false << "host name";
    // An empty path leaves only the system's authorities, so the test authority's certificate must
    // be refused for its issuer.
    QTest::newRow("only the system's authorities") << ""
                                                   << "127.0.0.1" << false << "issuer";
    QTest::newRow("CA file without a certificate") << "none"
                                                   << "127.0.0.1" << false << "CA file";
    // missing.pem is never written, so the library is given a path that does not exist.
    QTest::newRow("CA file missing") << "missing"
                                     << "127.0.0.1" << false << "CA file";
}

void TestWebAuth::httpsRefused() {
    QFETCH(QString, caFile);
    QFETCH(QString, host);
    QFETCH(bool, viaProxy);
    QFETCH(QString, why);
    // The row keywords are turned into paths: the foreign authority, the local CA, or a file
    // inside m_dir.
    if (caFile == "foreign")
        caFile = m_foreignAuthority;
    else if (caFile == "local")
        caFile = m_env.caFile;
    else if (caFile == "none" || caFile == "missing")
        caFile = m_dir.filePath(caFile + ".pem");
    // Only none.pem gets content, a line that is no certificate; missing.pem stays absent.
    if (caFile.endsWith("none.pem")) {
        QFile notACertificate(caFile);
        QVERIFY(notACertificate.open(QIODevice::WriteOnly));
        notACertificate.write("not a certificate\n");
    }
    // The proxy is built for every row but only started for the rows that go through it.
    TinyproxyProcess proxy({m_server->tlsPort()});
    QString error;
    if (viaProxy)
        QVERIFY2(proxy.start(&error), qPrintable(error));
    // The log length is taken before the attempt, so only entries added afterwards are searched.
    const QString before = m_server->log();

    ostrel_set_ca_file(caFile);
    const QString url = QStringLiteral("https://%1:%2/ap.php").arg(host).arg(m_server->tlsPort());
    const QString reply =
        viaProxy ? ostrel_web_auth(url, Login, Password, "127.0.0.1", proxy.port(), false, {}, {})
                 : ostrel_web_auth(url, Login, Password, {}, 0, false, {}, {});
    ostrel_set_ca_file({});
    // A refused TLS check gives an empty reply; the reason is reported by ostrel_tls_error
    // instead.
    QVERIFY2(reply.isEmpty(), qPrintable(reply));
    QVERIFY2(ostrel_tls_error().contains(why, Qt::CaseInsensitive), qPrintable(ostrel_tls_error()));
    // Nothing of the sign-in reached the portal's scripts.
    QVERIFY2(!m_server->log().mid(before.size()).contains("/ap.php"), qPrintable(m_server->log()));
    // Through the proxy, the CONNECT tunnel was opened, so the refusal came from the certificate
    // check and not from the proxy.
    if (viaProxy)
        QVERIFY2(proxy.log().contains("CONNECT"), qPrintable(proxy.log()));
}

void TestWebAuth::throughProxy_data() {
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("proxyUser"); // what tinyproxy demands; empty: nothing
    // When the flag is on, the proxy login and password are sent; the row with the flag off
    // expects the proxy to refuse.
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("open proxy") << false << QString() << false << QString() << QString() << true;
    // Credentials sent to a proxy that does not ask for any must not stop the sign-in.
    QTest::newRow("open proxy, credentials given") << false << QString() << true << "proxyuser"
                                                   << "proxypass" << true;
    QTest::newRow("basic auth") << false << "proxyuser" << true << "proxyuser"
                                << "proxypass" << true;
    QTest::newRow("basic auth, flag off") << false << "proxyuser" << false << "proxyuser"
                                          << "proxypass" << false;
    QTest::newRow("basic auth, wrong password") << false << "proxyuser" << true << "proxyuser"
                                                << "wrong" << false;
    QTest::newRow("basic auth, wrong login") << false << "proxyuser" << true << "someone"
                                             << "proxypass" << false;
    // https crosses the proxy as a CONNECT tunnel to the portal's TLS port.
    QTest::newRow("https, open proxy") << true << QString() << false << QString() << QString() << true;
    QTest::newRow("https, basic auth") << true << "proxyuser" << true << "proxyuser"
                                       << "proxypass" << true;
    QTest::newRow("https, basic auth, wrong password") << true << "proxyuser" << true << "proxyuser"
                                                       << "wrong" << false;
}

void TestWebAuth::throughProxy() {
    QFETCH(bool, https);
    QFETCH(QString, proxyUser);
    QFETCH(bool, flag);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, signedIn);
    // The proxy is built with the portal port it will be asked to reach; when proxyUser is set, it
    // demands proxypass as the password.
    const quint16 port = https ? m_server->tlsPort() : m_server->port();
    TinyproxyProcess proxy({port}, proxyUser, proxyUser.isEmpty() ? QString() : QStringLiteral("proxypass"));
    QString error;
    QVERIFY2(proxy.start(&error), qPrintable(error));
    const QString before = m_server->log();

    // The CA file is set for every row; the plain http rows make no TLS connection.
    ostrel_set_ca_file(m_env.caFile);
    const QString reply = ostrel_web_auth(https ? m_server->tlsUrl("/ap.php") : m_server->url("/ap.php"),
                                          Login, Password, "127.0.0.1", proxy.port(), flag, login, password);
    ostrel_set_ca_file({});
    if (signedIn) {
        QCOMPARE(lineCount(reply), 18);
        // The exchange went through the proxy, not around it.
        const QString seen = https ? QStringLiteral("CONNECT 127.0.0.1:%1").arg(port)
                                   : QStringLiteral("127.0.0.1:%1/ap.php").arg(port);
        QVERIFY2(proxy.log().contains(seen), qPrintable(proxy.log()));
    } else {
        QVERIFY2(reply.isEmpty(), qPrintable(reply));
        // A refusal by the proxy gives an empty reply, and the portal's log stays exactly as it
        // was.
        QCOMPARE(m_server->log(), before); // the portal saw nothing
    }
}

void TestWebAuth::unreachable_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("viaProxy");
    // A port from freeLoopbackPort, used as one where no portal listens.
    const QString closed = QStringLiteral("http://127.0.0.1:%1/ap.php").arg(freeLoopbackPort());
    QTest::newRow("portal not listening") << closed << false;
    // The empty url is replaced in the test by the real portal address, so only the proxy is
    // unreachable.
    QTest::newRow("proxy not listening") << QString() << true;
    // An ftp address and an empty address must both end with no reply.
    QTest::newRow("not an http address") << "ftp://127.0.0.1/ap.php" << false;
    QTest::newRow("no address") << "" << false;
}

void TestWebAuth::unreachable() {
    QFETCH(QString, url);
    QFETCH(bool, viaProxy);
    if (url.isEmpty() && viaProxy)
        url = m_server->url("/ap.php");
    const QString reply =
        viaProxy ? ostrel_web_auth(url, Login, Password, "127.0.0.1", freeLoopbackPort(), false, {}, {})
                 : ostrel_web_auth(url, Login, Password, {}, 0, false, {}, {});
    QVERIFY2(reply.isEmpty(), qPrintable(reply));
}

void TestWebAuth::passwordIsSealedOnTheWire() {
    // The recorder answers 200 so the exchange runs to its end and the whole request is captured.
    RecordingHttpServer portal(200, "ok");
    QVERIFY(portal.listen());
    const QString password = QStringLiteral("Plain-Secret-1234");
    ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()), Login, password, {}, 0,
                    false, {}, {});
    const QByteArray wire = portal.received();
    QVERIFY2(wire.startsWith("POST /ap.php HTTP/1.1\r\n"), wire.constData());
    // The login crosses the wire as a plain form field; only the password is sealed.
    QVERIFY(wire.contains("login=user"));
    const QByteArray pw = password.toUtf8();
    // Neither the password in any common encoding (raw UTF-8, percent-encoded, hex in either case,
    // Base64) nor the portal key may appear anywhere in the request.
    for (const QByteArray& form : {pw, QUrl::toPercentEncoding(password), pw.toHex(), pw.toHex().toUpper(),
                                   pw.toBase64(), CryptKey.toUtf8()})
        QVERIFY2(!wire.contains(form), wire.constData());
}

void TestWebAuth::replyBodyIsReturnedAsSent() {
    // An empty line, equals signs inside a value, Cyrillic text and no trailing CRLF: the body
    // must come back as sent, without being parsed.
    const QString body = QStringLiteral("a=1\r\nb=Привет=мир\r\n\r\nlast");
    RecordingHttpServer portal(200, body.toUtf8());
    QVERIFY(portal.listen());
    QCOMPARE(ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()), Login, Password,
                             {}, 0, false, {}, {}),
             body);
}

void TestWebAuth::failedHttpStatusIsNoReply() {
    // A 500 status gives an empty reply even though a body came with it.
    RecordingHttpServer portal(500, "boom");
    QVERIFY(portal.listen());
    QCOMPARE(ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()), Login, Password,
                             {}, 0, false, {}, {}),
             QString());
}

void TestWebAuth::replySizeIsCapped_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("read");
    // At OstrelMaxReplyBytes the whole reply is returned; one byte more and the reply is dropped
    // entirely, not cut short.
    QTest::newRow("at the cap") << OstrelMaxReplyBytes << true;
    QTest::newRow("one byte more") << OstrelMaxReplyBytes + 1 << false;
    // 20 MiB of line breaks must also give an empty reply.
    QTest::newRow("20 MB of line breaks") << 20 * 1024 * 1024 << false;
}

void TestWebAuth::replySizeIsCapped() {
    QFETCH(int, size);
    QFETCH(bool, read);
    // The body is line breaks only, so each byte is one character and the reply size can be
    // compared directly with the body size.
    const QByteArray body(size, '\n');
    RecordingHttpServer portal(200, body);
    QVERIFY(portal.listen());
    const QString reply = ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()),
                                          Login, Password, {}, 0, false, {}, {});
    QCOMPARE(reply.size(), read ? size : 0);
}

void TestWebAuth::silentPortalEndsAtTimeLimit() {
    // With status 0 the recorder takes the request but never answers.
    RecordingHttpServer portal(0, {});
    QVERIFY(portal.listen());
    // The library's time limit is set to 300 for this call and set back to 0 afterwards, so later
    // slots are not held to it.
    ostrel_set_timeout(300);
    const QString reply = ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()),
                                          Login, Password, {}, 0, false, {}, {});
    ostrel_set_timeout(0);
    QVERIFY(reply.isEmpty());
    // The request did arrive, so the empty reply comes from the time limit, not from a failed
    // connection.
    QVERIFY(portal.received().startsWith("POST /ap.php"));
}

QTEST_GUILESS_MAIN(TestWebAuth)
#include "TestWebAuth.moc"
