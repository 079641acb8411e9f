// The portal server's pieces without a network: request parsing, forms, settings, password hashes and
// the user digest.
#include "AuthCrypto.h"
#include "HttpRequestParser.h"
#include "PasswordHash.h"
#include "PortalConfig.h"
#include "UrlEncodedForm.h"
#include "UserHash.h"
#include "Windows1251.h"

#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTest>

// These tests call the server's parsing, encoding, hashing and configuration code directly, with
// no process or socket.
class TestServerParts : public QObject {
    Q_OBJECT
private slots:
    void windows1251MatchesTheSystemCodec();
    void userHashKnownAnswers_data();
    void userHashKnownAnswers();
    void passwordHash_data();
    void passwordHash();
    void madePasswordHashVerifies();
    void parserReadsRequestsFedByteByByte();
    void parserKeepsPipelinedRequestApart();
    void parserAsksForContinueOnlyWhileBodyIsMissing();
    void urlEncodedForm();
    void configFile_data();
    void configFile();
};

// Every single byte that Qt's codec turns into exactly one character must encode back to that same
// byte. The test is skipped if this Qt build has no such codec.
void TestServerParts::windows1251MatchesTheSystemCodec() {
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        QSKIP("this Qt has no Windows-1251 codec to compare with");
    for (int byte = 0; byte < 256; ++byte) {
        const QString text = decoder.decode(QByteArray(1, char(byte)));
        if (text.size() != 1 || text.at(0) == QChar::ReplacementCharacter)
            continue; // 0x98 has no character
        QCOMPARE(toWindows1251(text), QByteArray(1, char(byte)));
    }
    // Characters that Windows-1251 lacks become "?", while the euro sign, which the code page has,
    // becomes its own byte.
    QCOMPARE(toWindows1251(QStringLiteral("ü€中")), QByteArray("?\x88?"));
}

void TestServerParts::userHashKnownAnswers_data() {
    // Digests computed independently (Python: md5((login + password).encode("cp1251"))).
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("ascii") << "admin"
                           << "admin"
                           << "F6FDFFE48C908DEB0F4C3BD36C032E72";
    QTest::newRow("cyrillic") << QStringLiteral("Иванов") << QStringLiteral("Пароль1")
                              << "1ACB8D06303340F66699959DFDF882DD";
    QTest::newRow("numero sign") << "user" << QStringLiteral("пароль №5")
                                 << "4A594EDF47ABE4D09D3112F8C4281BEF";
}

void TestServerParts::userHashKnownAnswers() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, digest);
    // The digests are compared as text in upper-case hex, so userHash must produce upper-case
    // output.
    QCOMPARE(userHash(login, password), digest);
}

void TestServerParts::passwordHash_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");
    // Computed independently (Python hashlib.pbkdf2_hmac).
    const QString known = "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
                          "45197c8bc7f2a76fc0da1e484c29590731cde46b1f9b97c52f7a37bf092b6be8";
    QTest::newRow("right password") << QStringLiteral("Секрет-42") << known << true;
    QTest::newRow("upper-case hex") << QStringLiteral("Секрет-42")
                                    << known.toUpper().replace("PBKDF2-SHA256", "pbkdf2-sha256") << true;
    // This password differs from the right one only in the case of its first letter, so the match
    // is exact over the UTF-8 bytes.
    QTest::newRow("wrong password") << QStringLiteral("секрет-42") << known << false;
    QTest::newRow("empty password") << QString() << known << false;
    QTest::newRow("other scheme") << QStringLiteral("Секрет-42") << QString(known).replace("sha256", "sha1")
                                  << false;
    QTest::newRow("zero rounds") << QStringLiteral("Секрет-42") << QString(known).replace("$1000$", "$0$")
                                 << false;
    // Both a round count of zero and a very large one are refused, so the rounds have bounds on
    // both sides.
    QTest::newRow("absurd rounds") << QStringLiteral("Секрет-42")
                                   << QString(known).replace("$1000$", "$999999999$") << false;
    QTest::newRow("salt not hex") << QStringLiteral("Секрет-42") << QString(known).replace("0011", "zz11")
                                  << false;
    QTest::newRow("short hash") << QStringLiteral("Секрет-42") << known.left(known.size() - 2) << false;
    // section(u'$', 0, 2) keeps the scheme, rounds and salt and drops the hash.
    QTest::newRow("missing part") << QStringLiteral("Секрет-42") << known.section(u'$', 0, 2) << false;
    QTest::newRow("empty") << QStringLiteral("Секрет-42") << QString() << false;
}

void TestServerParts::passwordHash() {
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QFETCH(bool, matches);
    QCOMPARE(verifyPasswordHash(password.toUtf8(), stored), matches);
}

void TestServerParts::madePasswordHashVerifies() {
    // The password is given as raw bytes, the salt is four fixed bytes, and 2000 rounds are used.
    // The stored string carries the rounds and salt in lower-case hex, so verification needs
    // nothing else.
    const QString stored = makePasswordHash("p\xc3\xa4ss", QByteArray::fromHex("a1b2c3d4"), 2000);
    QVERIFY(stored.startsWith("pbkdf2-sha256$2000$a1b2c3d4$"));
    QVERIFY(verifyPasswordHash("p\xc3\xa4ss", stored));
    QVERIFY(!verifyPasswordHash("pass", stored));
}

void TestServerParts::parserReadsRequestsFedByteByByte() {
    const QByteArray raw = "POST /ap.php?x=1&y=%D0%B0 HTTP/1.1\r\nHost: h\r\nContent-Type: application/"
                           "x-www-form-urlencoded; charset=utf-8\r\nContent-Length: 7\r\n\r\nlogin=a";
    HttpRequestParser parser(1024);
    HttpRequestParser::State state = HttpRequestParser::State::Incomplete;
    // The state is checked before each feed, so Complete may appear only after the last byte,
    // which ends the 7-byte body.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QCOMPARE(state, HttpRequestParser::State::Incomplete);
        state = parser.feed(raw.mid(i, 1));
    }
    QCOMPARE(state, HttpRequestParser::State::Complete);
    const HttpRequest r = parser.takeRequest();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/ap.php"));
    // The query value is percent-decoded from UTF-8, and the path comes back without its query.
    QCOMPARE(r.query.queryItemValue("y", QUrl::FullyDecoded), QStringLiteral("а"));
    // mediaType drops the charset parameter, and header() finds "Host" under any case.
    QCOMPARE(r.mediaType(), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(r.header("HOST"), QByteArray("h"));
    QCOMPARE(r.body, QByteArray("login=a"));
    QVERIFY(r.keepAlive());
}

void TestServerParts::parserKeepsPipelinedRequestApart() {
    HttpRequestParser parser(1024);
    // The first body is exactly three bytes long under Content-Length, so "GET" starts the next
    // request and must not be read as body.
    const QByteArray two = "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /b HTTP/1.0\r\n\r\n";
    QCOMPARE(parser.feed(two), HttpRequestParser::State::Complete);
    HttpRequest first = parser.takeRequest();
    QCOMPARE(first.body, QByteArray("abc"));
    // Feeding empty data parses the second request from the bytes already buffered. Once it is
    // taken, nothing remains, so the parser reports Incomplete.
    QCOMPARE(parser.feed({}), HttpRequestParser::State::Complete);
    HttpRequest second = parser.takeRequest();
    QCOMPARE(second.path, QStringLiteral("/b"));
    QVERIFY(second.body.isEmpty());
    QVERIFY(!second.keepAlive());
    QCOMPARE(parser.feed({}), HttpRequestParser::State::Incomplete);
}

void TestServerParts::parserAsksForContinueOnlyWhileBodyIsMissing() {
    HttpRequestParser parser(1024);
    QCOMPARE(parser.feed("POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n"),
             HttpRequestParser::State::Incomplete);
    // The parser waits for continue only from the end of the head until continueSent is called.
    // After that, the 2 body bytes complete the request.
    QVERIFY(parser.waitsForContinue());
    parser.continueSent();
    QVERIFY(!parser.waitsForContinue());
    QCOMPARE(parser.feed("ok"), HttpRequestParser::State::Complete);
}

void TestServerParts::urlEncodedForm() {
    // In this form "+" decodes to a space and %26 decodes to "&" inside a value without splitting
    // it. When "a" appears twice, value returns the first. "flag" and "c=" are present with empty
    // values.
    const UrlEncodedForm form("a=1+2&b=%D0%AF%26&a=second&flag&=x&c=");
    QCOMPARE(form.value("a"), QByteArray("1 2"));
    QCOMPARE(QString::fromUtf8(form.value("b")), QStringLiteral("Я&"));
    QVERIFY(form.contains("flag"));
    QVERIFY(form.value("flag").isEmpty());
    QVERIFY(form.contains("c"));
    QVERIFY(!form.contains("d"));
}

void TestServerParts::configFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("loads");
    // For rows that load, the expected text is seven values joined by spaces. For rows that fail,
    // it is text the error message must contain.
    QTest::addColumn<QString>("expected"); // "port dbPort dbName replyHost version appUrl key" or error part
    // Only the required keys are given here. The database name, reply host, version, app URL and
    // crypt key take their defaults, and the expected app URL is built from port 8080.
    QTest::newRow("portal.env") << QByteArray(
                                       "DOMARIX_DB_HOST=127.0.0.1\nDOMARIX_DB_PORT=3307\n"
                                       "DOMARIX_DB_USER=u\nDOMARIX_DB_PASS=p=q\nDOMARIX_PORTAL_PORT=8080\n")
                                << true
                                << "8080 3307 ostrel 127.0.0.1 1.0.4.0 "
                                   "http://127.0.0.1:8080/download/Domarix_1.0.4.0_setup.exe " +
                                       QString::fromLatin1(authcrypto::DefaultCryptKey);
    // This row checks that comment and blank lines, an "export" prefix, and single or double
    // quotes are all handled. It also expects port 0 to be accepted and the database port to
    // default to 3306.
    QTest::newRow("quotes comments export")
        << QByteArray("# comment\n\nexport DOMARIX_DB_USER='u'\nDOMARIX_DB_NAME=\"ostrel_t_1\"\n"
                      "DOMARIX_DB_REPLY_HOST=db.example\nDOMARIX_PORTAL_VERSION=2.0.0.1\n"
                      "DOMARIX_PORTAL_APP_URL=http://x/"
                      "setup.exe\nDOMARIX_PORTAL_CRYPTKEY=abc\nDOMARIX_PORTAL_PORT=0\n")
        << true << "0 3306 ostrel_t_1 db.example 2.0.0.1 http://x/setup.exe abc";
    QTest::newRow("port not a number")
        << QByteArray("DOMARIX_DB_USER=u\nDOMARIX_PORTAL_PORT=80a\n") << false << "DOMARIX_PORTAL_PORT";
    QTest::newRow("port out of range")
        << QByteArray("DOMARIX_DB_USER=u\nDOMARIX_DB_PORT=70000\n") << false << "DOMARIX_DB_PORT";
    QTest::newRow("no database user") << QByteArray("DOMARIX_DB_HOST=h\n") << false << "DOMARIX_DB_USER";
    QTest::newRow("TLS port out of range") << QByteArray("DOMARIX_DB_USER=u\nDOMARIX_PORTAL_TLS_PORT=-1\n")
                                           << false << "DOMARIX_PORTAL_TLS_PORT";
    // A certificate without its key is refused, and the error names the missing key variable.
    QTest::newRow("TLS certificate without its key")
        << QByteArray("DOMARIX_DB_USER=u\nDOMARIX_PORTAL_TLS_CERT=/x/server.pem\n") << false
        << "DOMARIX_PORTAL_TLS_KEY";
}

void TestServerParts::configFile() {
    QFETCH(QByteArray, text);
    QFETCH(bool, loads);
    QFETCH(QString, expected);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(text);
    file.close();
    QString error;
    auto config = PortalConfig::load(file.fileName(), &error);
    QCOMPARE(config.has_value(), loads);
    if (!loads) {
        QVERIFY2(error.contains(expected), qPrintable(error));
        return;
    }
    // settleDefaults takes the loaded port and must run before the values are read, because the
    // defaults it fills in include the app URL built from that port.
    config->settleDefaults(config->port);
    // The values are joined in the same order as described for the expected column.
    const QString actual = QStringList{QString::number(config->port),
                                       QString::number(config->dbPort),
                                       config->dbName,
                                       config->replyDbHost,
                                       config->appVersion,
                                       config->appUrl,
                                       config->cryptKey}
                               .join(u' ');
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestServerParts)
#include "TestServerParts.moc"
