// "/ap.php" of the real portal server against a fresh portal database, signed in through the real
// preauth library: the accepted reply line by line, refusals, malformed requests, the test mode and
// what the server's log keeps.
#include "FreePort.h"
#include "LocalPortalEnv.h"
#include "PortalServerProcess.h"
#include "PortalUsers.h"
#include "RawHttpClient.h"
#include "TestDb.h"
#include "preauth.h"

#include <QCryptographicHash>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The same key goes to the server's environment and to the library before each sign-in. A request
// sealed under any other key must be refused.
const QString CryptKey = QStringLiteral("TestKey7Portal42");
// Cyrillic letters, a double quote, an ampersand, an equals sign and a plus mean this password
// only matches if it crosses the form encoding and the character conversions unchanged.
const QString TesterPassword = QStringLiteral("Секрет-42 \"x\"&=+");
const QString ChiefPassword = QStringLiteral("chief-pass-9931");
const QString BlockedPassword = QStringLiteral("blocked-pass-5521");
const QString KnownPassword = QStringLiteral("admin"); // matches the known-answer record below

// The stored record, computed here with OpenSSL directly.
QString storedHash(const QString& password, const QByteArray& salt) {
    // The salt and the 3000 rounds go into the record the server checks the password against. Each
    // user has its own salt.
    return PortalPasswordRecord(password, salt, 3000);
}

// The digest is upper-case hexadecimal MD5 over the login immediately followed by the password,
// encoded as windows-1251 rather than UTF-8. For login "tester" and password "p", it is taken over
// the seven bytes of "testerp".
QString expectedUserHash(const QString& login, const QString& password) {
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder(login + password);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Splitting on CRLF leaves one empty piece after a trailing CRLF; that piece is dropped. So
// "a\r\nb\r\n" gives two lines, an empty reply gives none, and a reply with no final CRLF keeps
// its last line.
QStringList replyLines(const QString& reply) {
    QStringList lines = reply.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// QTest runs the slots in declaration order, and all of them share the database and the server
// from initTestCase. Rows changed by one slot, such as the user_hash and last_user_login values
// written by acceptedReply, are still there for the later slots.
class TestSignInScript : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void acceptedReply_data();
    void acceptedReply();
    void refusedReply_data();
    void refusedReply();
    void malformedRequests_data();
    void malformedRequests();
    void differentCryptKeyIsAnError();
    void logKeepsNoPassword();
    void preparedRepliesInTestMode();
    void unreachableDatabaseIsAnError();

private:
    // With no url given, the shared server's /ap.php is used; the extra servers in the later slots
    // pass their own.
    QString signIn(const QString& login, const QString& password, const QString& url = {});

    // Gives the database port, user and password that an accepted reply must repeat.
    LocalPortalEnv m_env;
    std::unique_ptr<TestDb> m_db;
    // Created in initTestCase and destroyed in cleanupTestCase before the database.
    std::unique_ptr<PortalServerProcess> m_server;
};

QString TestSignInScript::signIn(const QString& login, const QString& password, const QString& url) {
    // The key is set again on every call, because differentCryptKeyIsAnError and
    // preparedRepliesInTestMode leave another key set in the library.
    ostrel_set_cryptkey(CryptKey);
    // No proxy is used: an empty host, port 0, the proxy-login flag off, and no proxy login or
    // password.
    return ostrel_web_auth(url.isEmpty() ? m_server->url("/ap.php") : url, login, password, {}, 0, false, {},
                           {});
}

void TestSignInScript::initTestCase() {
    QString error;
    QVERIFY2(LocalPortalEnv::load(&m_env, &error), qPrintable(error));
    // A fresh database with demo content; the server below is pointed at it by name.
    m_db = std::make_unique<TestDb>(TestDb::Content::Demo, TestDb::Access::PlainConnection);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    // Four users go in. tester has an INN whose leading zeros must survive as text. The
    // administrator has a Cyrillic login and an empty patronymic. blocked is a blocked account.
    // known has a record written out literally, so the server's check also meets a record that
    // storedHash did not make.
    const QString insert = QStringLiteral(
        "INSERT INTO Users (user_login, user_pass_hash, org_inn, is_admin, is_blocked, userf, usern, usero) "
        "VALUES "
        "('tester', '%1', '0012345678', 0, 0, 'Тестов', 'Тест', 'Тестович'),"
        "('Начальник', '%2', '770123456789', 1, 0, 'Главный', 'Иван', ''),"
        "('blocked', '%3', '7701234567', 0, 1, '', '', ''),"
        "('known', 'pbkdf2-sha256$10000$cb7641e2489b45baee2f046cd691bdcc$"
        "f0cad1868e50f10daa359d1a02f52dd6f98f4662402466680808d0c92396bc44', '3519796527', 0, 0, '', '', '')");
    // The three computed records fill the %1 to %3 placeholders; the literal record for known
    // holds no % sign that arg could take.
    QVERIFY2(m_db->exec(insert.arg(storedHash(TesterPassword, "salt-tester"),
                                   storedHash(ChiefPassword, "salt-chief"),
                                   storedHash(BlockedPassword, "salt-blocked"))),
             qPrintable(m_db->error()));

    // The version, the download url and the reply host are values an accepted reply must echo; the
    // host comes back both as sql_host and as ftp_host, and 2121 comes back as ftp_port.
    m_server = std::make_unique<PortalServerProcess>(
        m_env, QMap<QString, QString>{{"DOMARIX_DB_NAME", m_db->name()},
                                      {"DOMARIX_PORTAL_CRYPTKEY", CryptKey},
                                      {"DOMARIX_PORTAL_VERSION", "2.1.0.3"},
                                      {"DOMARIX_PORTAL_APP_URL", "http://portal.example/download/setup.exe"},
                                      {"DOMARIX_DB_REPLY_HOST", "db.portal.example"},
                                      {"DOMARIX_FTP_PORT", "2121"}});
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

// The server is stopped before the database it uses is removed.
void TestSignInScript::cleanupTestCase() {
    m_server.reset();
    m_db.reset();
}

void TestSignInScript::acceptedReply_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("isAdmin");
    QTest::addColumn<QString>("names"); // lines 6-8
    QTest::addColumn<QString>("inn");
    // The INN 0012345678 has to come back with both leading zeros.
    QTest::newRow("user, INN with leading zero")
        << "tester" << TesterPassword << "0" << QStringLiteral("Тестов Тест Тестович") << "0012345678";
    // The empty patronymic leaves a trailing blank, so section 2 of "Главный Иван " is empty and
    // user_o= has no value.
    QTest::newRow("administrator, cyrillic login") << QStringLiteral("Начальник") << ChiefPassword << "1"
                                                   << QStringLiteral("Главный Иван ") << "770123456789";
    // known has no names; "  " splits into three empty sections, so all three name lines carry
    // empty values.
    QTest::newRow("known-answer record") << "known" << KnownPassword << "0"
                                         << "  "
                                         << "3519796527";
}

void TestSignInScript::acceptedReply() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, isAdmin);
    QFETCH(QString, names);
    QFETCH(QString, inn);

    const QString reply = signIn(login, password);
    // A reply containing "error:" anywhere counts as failed, and it is printed with the failure.
    QVERIFY2(!reply.contains("error:"), qPrintable(reply));
    const QStringList lines = replyLines(reply);
    // An accepted reply is exactly 18 key=value lines in a fixed order, so a missing or extra line
    // fails here before the line-by-line check.
    QCOMPARE(lines.size(), 18);
    // The order is: client address, auth=ok, the user id looked up in the database, the three
    // server settings, the admin flag, the three names, the database connection from the local
    // environment, the FTP host and port with an empty user and password, and the INN last.
    const QStringList expected = {
        "ip=127.0.0.1",
        "auth=ok",
        "user_id=" +
            m_db->value(QStringLiteral("SELECT user_id FROM Users WHERE user_login = '%1'").arg(login))
                .toString(),
        "version=2.1.0.3",
        "app_url=http://portal.example/download/setup.exe",
        "is_admin=" + isAdmin,
        "user_f=" + names.section(u' ', 0, 0),
        "user_n=" + names.section(u' ', 1, 1),
        "user_o=" + names.section(u' ', 2, 2),
        "sql_host=db.portal.example",
        "sql_port=" + QString::number(m_env.dbPort),
        "sql_user=" + m_env.dbUser,
        "sql_pass=" + m_env.dbPass,
        "ftp_host=db.portal.example",
        "ftp_port=2121",
        "ftp_user=",
        "ftp_pass=",
        "org_inn=" + inn};
    // Comparing line by line makes a failure name the first line that differs.
    for (int i = 0; i < 18; ++i)
        QCOMPARE(lines[i], expected[i]);

    // The database's procedures find the user by this digest.
    QCOMPARE(m_db->value(QStringLiteral("SELECT user_hash FROM Users WHERE user_login = '%1'").arg(login))
                 .toString(),
             expectedUserHash(login, password));
    // A successful sign-in also stamps last_user_login. Only that it is no longer null is checked,
    // because the exact time is not known here.
    QVERIFY(
        !m_db->value(QStringLiteral("SELECT last_user_login FROM Users WHERE user_login = '%1'").arg(login))
             .isNull());
}

void TestSignInScript::refusedReply_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // A wrong password, an empty password and an unknown login all get this same text, so the
    // reply does not reveal whether a login exists.
    const QString wrong = QStringLiteral("Неверное имя пользователя или пароль.");
    QTest::newRow("wrong password") << "tester" << TesterPassword + "x" << wrong;
    QTest::newRow("another user's password") << "tester" << ChiefPassword << wrong;
    QTest::newRow("empty password") << "tester" << QString() << wrong;
    QTest::newRow("unknown login") << "nobody-here" << TesterPassword << wrong;
    // Only a blocked account with its right password gets the blocked message; the next row shows
    // that a wrong password on it gets the general one.
    QTest::newRow("blocked account")
        << "blocked" << BlockedPassword
        << QStringLiteral("Учётная запись заблокирована. Обратитесь к администратору портала.");
    QTest::newRow("blocked account, wrong password") << "blocked"
                                                     << "nope" << wrong;
}

void TestSignInScript::refusedReply() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // user_hash is cleared first because acceptedReply has already set it for tester. The final
    // check then shows that no refusal writes it.
    m_db->exec("UPDATE Users SET user_hash = NULL WHERE user_login IN ('tester', 'blocked')");
    const QString reply = signIn(login, password);
    QVERIFY2(!reply.contains("error:"), qPrintable(reply));
    const QStringList lines = replyLines(reply);
    // A refusal is three lines, with the message as the third; the first two lines are not checked
    // here.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2], message);
    QVERIFY(m_db->value("SELECT COUNT(*) FROM Users WHERE user_login IN ('tester', 'blocked') AND user_hash "
                        "IS NOT NULL")
                .toInt() == 0);
}

// Each row breaks one part of an otherwise well-formed body: scheme version v=1, the login, a salt
// of 32 bytes, a nonce of 24 bytes and a sealed password of 40 bytes.
void TestSignInScript::malformedRequests_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray salt = QByteArray(32, 'a');
    const QByteArray nonce = QByteArray(24, 'b');
    const QByteArray sealed = QByteArray(40, 'c');
    const QByteArray good = "v=1&login=tester&salt=" + salt + "&nonce=" + nonce + "&pass=" + sealed;
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << QByteArray();
    QTest::newRow("not a form") << QByteArray("POST") << QByteArray("application/json") << QByteArray("{}");
    QTest::newRow("no scheme version") << QByteArray("POST") << form << QByteArray(good).replace("v=1&", "");
    QTest::newRow("unknown scheme version")
        << QByteArray("POST") << form << QByteArray(good).replace("v=1", "v=7");
    QTest::newRow("no login") << QByteArray("POST") << form
                              << QByteArray(good).replace("login=tester", "login=");
    // %C0%FF percent-decodes to bytes that are not valid UTF-8.
    QTest::newRow("login not UTF-8") << QByteArray("POST") << form
                                     << QByteArray(good).replace("tester", "%C0%FF");
    QTest::newRow("plain password field")
        << QByteArray("POST") << form << QByteArray(good).replace("pass=" + sealed, "pass=secret");
    // The replacement swaps the run of 32 a's; no other part of the body contains such a run.
    QTest::newRow("short salt") << QByteArray("POST") << form << QByteArray(good).replace(salt, "aa");
    QTest::newRow("short nonce") << QByteArray("POST") << form << QByteArray(good).replace(nonce, "bbbb");
    // Every field is well formed, but the 40 c bytes are not a seal made with the portal's key, so
    // the refusal has to come from opening the sealed password.
    QTest::newRow("forged cipher text") << QByteArray("POST") << form << good;
}

void TestSignInScript::malformedRequests() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    RawHttpClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // The request is written by hand so that malformed forms reach the server exactly as given,
    // without passing through the library's encoding.
    QByteArray request = method + " /ap.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    // The GET row sends no Content-Type header at all.
    if (!contentType.isEmpty())
        request += "Content-Type: " + contentType + "\r\n";
    // Content-Length always matches the body (0 for GET), so the server reads exactly the body
    // given.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    client.send(request);
    const RawHttpResponse r = client.readResponse();
    // Malformed input still gets status 200, with the error carried in the body as a single line
    // that starts with "error: " and ends in one line break.
    QCOMPARE(r.status, 200);
    QVERIFY2(r.body.startsWith("error: "), r.body.constData());
    QCOMPARE(r.body.count('\n'), 1);
}

void TestSignInScript::differentCryptKeyIsAnError() {
    // A key of the same length as CryptKey but a different value; the server must not be able to
    // open a password sealed with it.
    ostrel_set_cryptkey(QStringLiteral("AnotherKey123456"));
    const QString reply =
        ostrel_web_auth(m_server->url("/ap.php"), "tester", TesterPassword, {}, 0, false, {}, {});
    QVERIFY2(reply.startsWith("error: "), qPrintable(reply));
    // Also the built-in key of the library is not this portal's key.
    ostrel_set_cryptkey(QString());
    QVERIFY(ostrel_web_auth(m_server->url("/ap.php"), "tester", TesterPassword, {}, 0, false, {}, {})
                .startsWith("error: "));
}

void TestSignInScript::logKeepsNoPassword() {
    // One accepted sign-in and one refused sign-in make the server log both outcomes; a refusal is
    // at least three lines.
    QVERIFY(!signIn("tester", TesterPassword).contains("error:"));
    QVERIFY(signIn("tester", "Wrong-Password-777").split("\r\n").size() >= 3);
    const QString log = m_server->log();
    QVERIFY2(log.contains(QStringLiteral("sign-in of \"tester\" accepted")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("sign-in of \"tester\" refused")), qPrintable(log));
    // The secrets checked are the passwords, the database password, the portal key and the
    // tester's user_hash digest. Each is searched for as text and as the hexadecimal form of its
    // UTF-8 bytes, ignoring case.
    for (const QString& secret : {TesterPassword, ChiefPassword, QStringLiteral("Wrong-Password-777"),
                                  m_env.dbPass, CryptKey, expectedUserHash("tester", TesterPassword)}) {
        QVERIFY2(!log.contains(secret), qPrintable("the log shows a secret: " + secret));
        QVERIFY(!log.contains(QString::fromLatin1(secret.toUtf8().toHex()), Qt::CaseInsensitive));
    }
}

void TestSignInScript::preparedRepliesInTestMode() {
    QTemporaryDir replies;
    QVERIFY(replies.isValid());
    // The prepared content has a line with no value, one with several equals signs, one with no
    // equals sign and one with "error:" inside a value. It must come back exactly as written, not
    // parsed.
    const QByteArray prepared = "a\r\nb=c=d\r\nno equals sign\r\nx=error: inside\r\n";
    // r17 has no row in Users, so an accepted reply for it can only come from this file.
    QFile file(replies.filePath("r17.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(prepared);
    file.close();

    // A second server on the same database and key, started with --reply-dir pointing at the
    // folder above.
    PortalServerProcess server(m_env,
                               {{"DOMARIX_DB_NAME", m_db->name()}, {"DOMARIX_PORTAL_CRYPTKEY", CryptKey}},
                               {"--reply-dir", replies.path()});
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    // The whole reply is compared to the file, so the "error:" inside it does not count as a
    // failure here.
    QCOMPARE(signIn("r17", "anything", server.url("/ap.php")), QString::fromUtf8(prepared));
    // Logins without a prepared reply are signed in as usual.
    QCOMPARE(replyLines(signIn("tester", TesterPassword, server.url("/ap.php"))).size(), 18);
    // The prepared reply still needs a request sealed with the portal's key.
    ostrel_set_cryptkey(QStringLiteral("AnotherKey123456"));
    QVERIFY(ostrel_web_auth(server.url("/ap.php"), "r17", "x", {}, 0, false, {}, {}).startsWith("error: "));
}

void TestSignInScript::unreachableDatabaseIsAnError() {
    // The database port is taken from freeLoopbackPort, which the test treats as unreachable. The
    // server must still start, and then answer the sign-in with an error.
    PortalServerProcess server(m_env, {{"DOMARIX_DB_PORT", QString::number(freeLoopbackPort())},
                                       {"DOMARIX_PORTAL_CRYPTKEY", CryptKey}});
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString reply = signIn("tester", TesterPassword, server.url("/ap.php"));
    QVERIFY2(reply.startsWith("error: "), qPrintable(reply));
    // The failed connection must not put the database password into the log either.
    QVERIFY(!server.log().contains(m_env.dbPass));
}

QTEST_GUILESS_MAIN(TestSignInScript)
#include "TestSignInScript.moc"
