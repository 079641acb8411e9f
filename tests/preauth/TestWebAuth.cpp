// ostrel_web_auth against the real portal server, directly and through a real tinyproxy with and
// without Basic authentication, and against loopback stand-ins that record what crosses the wire.
#include "FreePort.h"
#include "LocalPortalEnv.h"
#include "PortalServerProcess.h"
#include "RecordingHttpServer.h"
#include "TestDb.h"
#include "TinyproxyProcess.h"
#include "preauth.h"

#include <QTest>

namespace {

const QString CryptKey = QStringLiteral("WebAuth4Test9Key");
const QString Login = QStringLiteral("user");
const QString Password = QStringLiteral("Пароль &= proxy-test");

int lineCount(const QString& reply) {
    QStringList lines = reply.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return int(lines.size());
}

} // namespace

class TestWebAuth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void direct();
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
    ostrel_set_cryptkey(CryptKey);
}

void TestWebAuth::cleanupTestCase() {
    m_server.reset();
    m_db.reset();
}

void TestWebAuth::direct() {
    const QString reply = ostrel_web_auth(m_server->url("/ap.php"), Login, Password, {}, 0, false, {}, {});
    QCOMPARE(lineCount(reply), 18);
    QVERIFY(reply.contains("\r\norg_inn="));
}

void TestWebAuth::throughProxy_data() {
    QTest::addColumn<QString>("proxyUser"); // what tinyproxy demands; empty: nothing
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("open proxy") << QString() << false << QString() << QString() << true;
    QTest::newRow("open proxy, credentials given") << QString() << true << "proxyuser"
                                                   << "proxypass" << true;
    QTest::newRow("basic auth") << "proxyuser" << true << "proxyuser"
                                << "proxypass" << true;
    QTest::newRow("basic auth, flag off") << "proxyuser" << false << "proxyuser"
                                          << "proxypass" << false;
    QTest::newRow("basic auth, wrong password") << "proxyuser" << true << "proxyuser"
                                                << "wrong" << false;
    QTest::newRow("basic auth, wrong login") << "proxyuser" << true << "someone"
                                             << "proxypass" << false;
}

void TestWebAuth::throughProxy() {
    QFETCH(QString, proxyUser);
    QFETCH(bool, flag);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, signedIn);
    TinyproxyProcess proxy({m_server->port()}, proxyUser,
                           proxyUser.isEmpty() ? QString() : QStringLiteral("proxypass"));
    QString error;
    QVERIFY2(proxy.start(&error), qPrintable(error));
    const QString before = m_server->log();

    const QString reply = ostrel_web_auth(m_server->url("/ap.php"), Login, Password, "127.0.0.1",
                                          proxy.port(), flag, login, password);
    if (signedIn) {
        QCOMPARE(lineCount(reply), 18);
        // The exchange went through the proxy, not around it.
        QVERIFY2(proxy.log().contains(QStringLiteral("127.0.0.1:%1/ap.php").arg(m_server->port())),
                 qPrintable(proxy.log()));
    } else {
        QVERIFY2(reply.isEmpty(), qPrintable(reply));
        QCOMPARE(m_server->log(), before); // the portal saw nothing
    }
}

void TestWebAuth::unreachable_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("viaProxy");
    const QString closed = QStringLiteral("http://127.0.0.1:%1/ap.php").arg(freeLoopbackPort());
    QTest::newRow("portal not listening") << closed << false;
    QTest::newRow("proxy not listening") << QString() << true;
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
    RecordingHttpServer portal(200, "ok");
    QVERIFY(portal.listen());
    const QString password = QStringLiteral("Plain-Secret-1234");
    ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()), Login, password, {}, 0,
                    false, {}, {});
    const QByteArray wire = portal.received();
    QVERIFY2(wire.startsWith("POST /ap.php HTTP/1.1\r\n"), wire.constData());
    QVERIFY(wire.contains("login=user"));
    const QByteArray pw = password.toUtf8();
    for (const QByteArray& form : {pw, QUrl::toPercentEncoding(password), pw.toHex(), pw.toHex().toUpper(),
                                   pw.toBase64(), CryptKey.toUtf8()})
        QVERIFY2(!wire.contains(form), wire.constData());
}

void TestWebAuth::replyBodyIsReturnedAsSent() {
    const QString body = QStringLiteral("a=1\r\nb=Привет=мир\r\n\r\nlast");
    RecordingHttpServer portal(200, body.toUtf8());
    QVERIFY(portal.listen());
    QCOMPARE(ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()), Login, Password,
                             {}, 0, false, {}, {}),
             body);
}

void TestWebAuth::failedHttpStatusIsNoReply() {
    RecordingHttpServer portal(500, "boom");
    QVERIFY(portal.listen());
    QCOMPARE(ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()), Login, Password,
                             {}, 0, false, {}, {}),
             QString());
}

void TestWebAuth::replySizeIsCapped_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("at the cap") << OstrelMaxReplyBytes << true;
    QTest::newRow("one byte more") << OstrelMaxReplyBytes + 1 << false;
    QTest::newRow("20 MB of line breaks") << 20 * 1024 * 1024 << false;
}

void TestWebAuth::replySizeIsCapped() {
    QFETCH(int, size);
    QFETCH(bool, read);
    const QByteArray body(size, '\n');
    RecordingHttpServer portal(200, body);
    QVERIFY(portal.listen());
    const QString reply = ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()),
                                          Login, Password, {}, 0, false, {}, {});
    QCOMPARE(reply.size(), read ? size : 0);
}

void TestWebAuth::silentPortalEndsAtTimeLimit() {
    RecordingHttpServer portal(0, {});
    QVERIFY(portal.listen());
    ostrel_set_timeout(300);
    const QString reply = ostrel_web_auth(QStringLiteral("http://127.0.0.1:%1/ap.php").arg(portal.port()),
                                          Login, Password, {}, 0, false, {}, {});
    ostrel_set_timeout(0);
    QVERIFY(reply.isEmpty());
    QVERIFY(portal.received().startsWith("POST /ap.php"));
}

QTEST_GUILESS_MAIN(TestWebAuth)
#include "TestWebAuth.moc"
