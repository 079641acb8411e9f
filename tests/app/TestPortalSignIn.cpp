/*
 * Drives the portal sign-in against two local portal servers and a throwaway test database. One
 * server answers from the real database, over plain HTTP and over TLS. The other replays canned
 * reply files named after the login. Each test sets the portal address in redirected user
 * settings, fills the global ConPrm credentials, queues answers for MessageSeam and calls
 * PortalSignIn with a callback that may change the credentials and ask for another try. The test
 * then checks the returned TSignInEnd, the shown messages, the AppPrm fields and whether the
 * database got connected.
 */
#include "DatabaseSession.h"
#include "ForeignAuthority.h"
#include "LocalPortalEnv.h"
#include "MessageSeam.h"
#include "PortalServerProcess.h"
#include "PortalSettings.h"
#include "PortalSignIn.h"
#include "PortalUsers.h"
#include "ProxyPasswordStore.h"
#include "SessionParams.h"
#include "TestDb.h"
#include "UpdaterStart.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Expected start of every failure message in these tests; the rest of the message is matched after
// it.
const QString FailureText =
    QStringLiteral("Не удалось подключиться к системе с заданными параметрами входа\r\n");

// Writes both keys even when caFile is empty, so an earlier test's authority file is overwritten
// with an empty string rather than left behind.
void usePortal(const QString& url, const QString& caFile = {}) {
    // Opens the user-scope store that initTestCase redirects into m_settingsDir, so the real user
    // settings are not touched.
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    settings.setValue(QStringLiteral("Portal/Url"), url);
    settings.setValue(QStringLiteral("Portal/CaFile"), caFile);
}

// The failure prefix followed by the TLS refusal line; the specific TLS reason comes after it.
const QString TlsRefusal =
    FailureText + QStringLiteral("Защищённое соединение с порталом не установлено, логин и пароль "
                                 "не отправлены:\r\n");

// A reply of `count` lines whose database lines point at the test database's server.
QString preparedReply(int count, const QString& version = QStringLiteral("1.0.4.0"),
                      const QString& appUrl = QStringLiteral("http://127.0.0.1:1/setup.exe")) {
    // Builds 18 key=value lines in a fixed order. Rows with fewer lines are cut from the end, so a
    // 17-line reply loses only the org_inn line.
    QStringList lines{QStringLiteral("ip=127.0.0.1"),
                      QStringLiteral("auth=ok"),
                      QStringLiteral("user_id=1"),
                      QStringLiteral("version=") + version,
                      QStringLiteral("app_url=") + appUrl,
                      QStringLiteral("is_admin=1"),
                      QStringLiteral("user_f=Ф"),
                      QStringLiteral("user_n=И"),
                      QStringLiteral("user_o=О"),
                      QStringLiteral("sql_host=") + testEnv("DOMARIX_DB_HOST"),
                      QStringLiteral("sql_port=") + testEnv("DOMARIX_DB_PORT"),
                      QStringLiteral("sql_user=") + testEnv("DOMARIX_DB_USER"),
                      QStringLiteral("sql_pass=") + testEnv("DOMARIX_DB_PASS"),
                      QStringLiteral("ftp_host=127.0.0.1"),
                      QStringLiteral("ftp_port=21"),
                      QStringLiteral("ftp_user=f"),
                      QStringLiteral("ftp_pass=f"),
                      QStringLiteral("org_inn=5009876543")};
    // Pads beyond 18 with extra org_inn lines. For count 30, i runs 18..29 and adds 12 lines
    // ending in 8, 9, 0 … 9, none of them the expected INN.
    for (int i = 18; i < count; ++i)
        lines << QStringLiteral("org_inn=111111111%1").arg(i % 10);
    // Every line, including the last, ends in \r\n. For example, preparedReply(17) ends with
    // "ftp_pass=f\r\n".
    return lines.mid(0, count).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// Shared fixtures are built once in initTestCase. Per-test globals and settings are reset in init.
class TestPortalSignIn : public QObject {
    Q_OBJECT
    QTemporaryDir m_settingsDir;
    // Holds one <login>.txt reply file per prepared login; m_prepared is started with this
    // directory.
    QTemporaryDir m_replyDir;
    // Holds the authority made by makeForeignAuthority, which did not sign the portal's
    // certificate.
    QTemporaryDir m_tlsDir;
    // Authority file from the local portal environment that the TLS tests trust.
    QString m_caFile;
    QString m_foreignCaFile;
    std::unique_ptr<TestDb> m_db;
    // Portal server that answers from the test database, on both an HTTP and a TLS port.
    std::unique_ptr<PortalServerProcess> m_portal;
    // Portal server started with --reply-dir, used by tests that need exact reply text.
    std::unique_ptr<PortalServerProcess> m_prepared;
    // Database ids of the two users added in initTestCase, compared with AppPrm.AUserID after
    // sign-in.
    int m_ivanId = 0;
    int m_quoteId = 0;

    // If the file cannot be opened, QVERIFY records the failure and returns only from this helper;
    // initTestCase then goes on.
    void writeReply(const QString& login, const QString& text) {
        QFile f(m_replyDir.filePath(login + QStringLiteral(".txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

private slots:
    void initTestCase() {
        // Must come before any QSettings object is created so that every test reads and writes the
        // temporary store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        ProxyPasswordStore::setServiceName(QStringLiteral("Domarix-test-signin"));
        m_db = std::make_unique<TestDb>();
        // Each user is added with a login, a password and an INN. The second login contains a
        // quote and has an empty INN.
        m_ivanId = AddPortalUser(*m_db, QStringLiteral("ivan.petrov"), QStringLiteral("Pw-Ivan-1"),
                                 QStringLiteral("7701234567"));
        m_quoteId = AddPortalUser(*m_db, QStringLiteral("o'brien"), QStringLiteral("Pw-Quote-2"), QString());
        QVERIFY(m_ivanId > 0 && m_quoteId > 0);
        LocalPortalEnv env;
        QString error;
        QVERIFY2(LocalPortalEnv::load(&env, &error), qPrintable(error));
        // Passes the test database's name to the portal server so it answers from that database.
        const QMap<QString, QString> database{{QStringLiteral("DOMARIX_DB_NAME"), m_db->name()}};
        m_portal = std::make_unique<PortalServerProcess>(env, database);
        QVERIFY2(m_portal->start(&error), qPrintable(error));
        // The TLS tests need both a TLS port and the local authority; without them the whole case
        // stops here.
        QVERIFY2(m_portal->tlsPort() != 0 && !env.caFile.isEmpty(),
                 "the local portal has no TLS certificate: start it again with portal-start.sh");
        m_caFile = env.caFile;
        m_foreignCaFile = makeForeignAuthority(m_tlsDir.path(), &error);
        QVERIFY2(!m_foreignCaFile.isEmpty(), qPrintable(error));
        // The authorities come from the settings here, not from the test command's environment.
        qunsetenv("DOMARIX_PORTAL_CA_FILE");

        // Each reply is stored under its login, and m_prepared serves it when that login signs in
        // with any password.
        writeReply(QStringLiteral("lines17"), preparedReply(17));
        writeReply(QStringLiteral("lines18"), preparedReply(18));
        writeReply(QStringLiteral("lines30"), preparedReply(30));
        // Puts "error:" inside a value so that the whole reply has to be refused.
        writeReply(
            QStringLiteral("errorinvalue"),
            preparedReply(18).replace(QStringLiteral("user_o=О"), QStringLiteral("user_o=x error: y")));
        // Prefixes the port value with "x" so it no longer parses as a number.
        writeReply(QStringLiteral("badport"),
                   preparedReply(18).replace(QStringLiteral("sql_port="), QStringLiteral("sql_port=x")));
        // The newer version's download URL contains spaces, which must reach the updater as a
        // single argument.
        writeReply(QStringLiteral("newer"),
                   preparedReply(18, QStringLiteral("1.0.5.0"),
                                 QStringLiteral("http://127.0.0.1:1/get it/Domarix new.exe")));
        writeReply(QStringLiteral("older"), preparedReply(18, QStringLiteral("1.0.3.0")));
        // Announced version with a trailing blank, so it no longer reads as a dotted version.
        writeReply(QStringLiteral("blank"), preparedReply(18, QStringLiteral("1.0.4.0 ")));
        m_prepared = std::make_unique<PortalServerProcess>(
            env, database, QStringList{QStringLiteral("--reply-dir"), m_replyDir.path()});
        QVERIFY2(m_prepared->start(&error), qPrintable(error));
    }
    // Releases the fixtures in reverse creation order, so both servers go before the database
    // whose name they were given.
    void cleanupTestCase() {
        m_prepared.reset();
        m_portal.reset();
        m_db.reset();
    }
    void init() {
        // Clears the message history and any queued answers left by the previous test.
        MessageSeam::reset();
        // ConPrm and AppPrm are globals; resetting them stops one test's credentials or results
        // from leaking into the next.
        ConPrm = TConPrm();
        AppPrm = TAppPrm();
        // By default every test uses the database-backed portal over plain HTTP on loopback.
        usePortal(m_portal->url());
    }

    void signInFillsSessionAndConnects() {
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        ConPrm.AUserLog = QStringLiteral("ivan.petrov");
        ConPrm.AUserPwd = QStringLiteral("Pw-Ivan-1");
        bool askedAgain = false;
        // The comma expression records that the retry callback ran and still returns false. A
        // clean sign-in must never call it.
        QCOMPARE(PortalSignIn(session, [&] { return askedAgain = true, false; }), TSignInEnd::Connected);
        QVERIFY(!askedAgain);
        QVERIFY(MessageSeam::history().isEmpty());
        QVERIFY(dm.isConnected());
        QCOMPARE(AppPrm.AAppVers, QStringLiteral("1.0.4.0"));
        QCOMPARE(AppPrm.ASQLHost, testEnv("DOMARIX_DB_HOST"));
        QCOMPARE(AppPrm.ASQLPort, testEnv("DOMARIX_DB_PORT").toInt());
        QCOMPARE(AppPrm.ASQLLogin, testEnv("DOMARIX_DB_USER"));
        QCOMPARE(AppPrm.AOrgINN, QStringLiteral("7701234567"));
        // The database-backed portal must report this user as not an administrator; prepared
        // replies carry is_admin=1 instead.
        QVERIFY(!AppPrm.AIsAdmin);
        QCOMPARE(AppPrm.AUserID, m_ivanId);
        QVERIFY(session.Timer1->isActive());
        // The session timer is expected to run every 600000 ms, that is 10 minutes.
        QCOMPARE(session.Timer1->interval(), 600000);
    }

    void loginWithQuoteFindsItsId() {
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        // A login containing a quote must still resolve to its own user id.
        ConPrm.AUserLog = QStringLiteral("o'brien");
        ConPrm.AUserPwd = QStringLiteral("Pw-Quote-2");
        QCOMPARE(PortalSignIn(session, [] { return false; }), TSignInEnd::Connected);
        QCOMPARE(AppPrm.AUserID, m_quoteId);
        QVERIFY(MessageSeam::history().isEmpty());
    }

    void wrongPasswordThenRightOne() {
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        ConPrm.AUserLog = QStringLiteral("ivan.petrov");
        ConPrm.AUserPwd = QStringLiteral("wrong");
        // Two Ok answers are queued, one for each of the two messages a failed attempt shows.
        MessageSeam::setNextAnswers({mrOk, mrOk});
        int asked = 0;
        // The callback supplies the right password and returns true, which asks PortalSignIn to
        // try again.
        const TSignInEnd end = PortalSignIn(session, [&] {
            ++asked;
            ConPrm.AUserPwd = QStringLiteral("Pw-Ivan-1");
            return true;
        });
        QCOMPARE(end, TSignInEnd::Connected);
        QCOMPARE(asked, 1);
        const auto& h = MessageSeam::history();
        // Expected: the plain credentials error, then the failure prefix followed by the portal's
        // reply. The second try succeeds and shows nothing.
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].text, QStringLiteral("Неверное имя пользователя или пароль."));
        QCOMPARE(h[0].kind, mtError);
        QVERIFY(h[0].anchorName.isEmpty());
        QVERIFY(h[1].text.startsWith(FailureText));
        // The reply after the prefix has exactly three non-empty lines, the last being the
        // credentials error.
        QCOMPARE(h[1].text.mid(FailureText.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(),
                 3);
        QVERIFY(h[1].text.endsWith(QStringLiteral("Неверное имя пользователя или пароль.\r\n")));
        QCOMPARE(AppPrm.AUserID, m_ivanId);
    }

    void noReplyFails() {
        // Nothing is expected to listen on loopback port 1, so the request gets no reply at all.
        usePortal(QStringLiteral("http://127.0.0.1:1"));
        TDM dm;
        TDatabaseSession session(dm);
        ConPrm.AUserLog = QStringLiteral("ivan.petrov");
        ConPrm.AUserPwd = QStringLiteral("Pw-Ivan-1");
        MessageSeam::setNextAnswer(mrOk);
        QCOMPARE(PortalSignIn(session, [] { return false; }), TSignInEnd::Cancelled);
        QCOMPARE(MessageSeam::history().size(), 1);
        // With no reply, the message is the failure prefix with nothing appended.
        QCOMPARE(MessageSeam::history()[0].text, FailureText);
    }

    void preparedReplies_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("inn");
        // 17 lines is one short of what sign-in accepts, so it fails.
        QTest::newRow("17 lines") << "lines17" << false << "";
        QTest::newRow("18 lines") << "lines18" << true << "5009876543";
        // Extra lines after the eighteenth must not change the INN, which comes from the first
        // org_inn line.
        QTest::newRow("30 lines, the rest ignored") << "lines30" << true << "5009876543";
        QTest::newRow("error: inside a value") << "errorinvalue" << false << "";
        QTest::newRow("port not a number") << "badport" << false << "";
    }
    void preparedReplies() {
        QFETCH(QString, login);
        QFETCH(bool, connects);
        QFETCH(QString, inn);
        usePortal(m_prepared->url());
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        ConPrm.AUserLog = login;
        ConPrm.AUserPwd = QStringLiteral("any");
        MessageSeam::setNextAnswer(mrOk);
        const TSignInEnd end = PortalSignIn(session, [] { return false; });
        QCOMPARE(end, connects ? TSignInEnd::Connected : TSignInEnd::Cancelled);
        QCOMPARE(dm.isConnected(), connects);
        if (connects) {
            QVERIFY(MessageSeam::history().isEmpty());
            QCOMPARE(AppPrm.AOrgINN, inn);
            // Prepared replies carry is_admin=1, so a successful sign-in must set the flag.
            QVERIFY(AppPrm.AIsAdmin);
            return;
        }
        QFile reply(m_replyDir.filePath(login + QStringLiteral(".txt")));
        QVERIFY(reply.open(QIODevice::ReadOnly));
        QCOMPARE(MessageSeam::history().size(), 1);
        // The reply is shown as received, except for its passwords.
        const QString shown = MessageSeam::history()[0].text;
        // The expected text is the failure prefix plus the reply file's exact bytes, with the two
        // password values masked.
        QString expected = FailureText + QString::fromUtf8(reply.readAll());
        // All failing rows still contain sql_pass. The database password and the fixed FTP
        // password "f" are each expected to appear as ***.
        if (expected.contains(QStringLiteral("sql_pass=")))
            expected
                .replace(QStringLiteral("sql_pass=") + testEnv("DOMARIX_DB_PASS"),
                         QStringLiteral("sql_pass=***"))
                .replace(QStringLiteral("ftp_pass=f"), QStringLiteral("ftp_pass=***"));
        QCOMPARE(shown, expected);
        // Checks separately that the real database password never reaches the user.
        QVERIFY(!shown.contains(testEnv("DOMARIX_DB_PASS")));
    }

    void signInOverHttps() {
        // Uses the TLS port and trusts the local authority, so certificate checks should pass.
        usePortal(m_portal->tlsUrl(), m_caFile);
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        ConPrm.AUserLog = QStringLiteral("ivan.petrov");
        ConPrm.AUserPwd = QStringLiteral("Pw-Ivan-1");
        QCOMPARE(PortalSignIn(session, [] { return false; }), TSignInEnd::Connected);
        QVERIFY(MessageSeam::history().isEmpty());
        QVERIFY(dm.isConnected());
        QCOMPARE(AppPrm.AUserID, m_ivanId);
        QCOMPARE(AppPrm.AOrgINN, QStringLiteral("7701234567"));
    }

    void httpsWithAWrongCertificateIsRefused_data() {
        QTest::addColumn<QString>("host");
        // An empty authority means no authority file is set.
        QTest::addColumn<QString>("authority"); // "local", "foreign" or "" (the system's)
        QTest::addColumn<QString>("why");
        QTest::newRow("certificate of another authority") << "127.0.0.1"
                                                          << "foreign"
                                                          << "issuer";
        QTest::newRow("only the system's authorities") << "127.0.0.1"
                                                       << ""
                                                       << "issuer";
        // The local authority signed this certificate, but the row expects a host-name mismatch
        // for "localhost".
        QTest::newRow("host name not in the certificate") << "localhost"
                                                          << "local"
                                                          << "host name";
    }
    void httpsWithAWrongCertificateIsRefused() {
        QFETCH(QString, host);
        QFETCH(QString, authority);
        QFETCH(QString, why);
        // Builds the URL from the row's host and the server's TLS port, and picks the authority
        // file for the row.
        usePortal(QStringLiteral("https://%1:%2").arg(host).arg(m_portal->tlsPort()),
                  authority == "local"     ? m_caFile
                  : authority == "foreign" ? m_foreignCaFile
                                           : QString());
        // Keeps the log length so that only requests made during this test are inspected.
        const QString before = m_portal->log();
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        ConPrm.AUserLog = QStringLiteral("ivan.petrov");
        ConPrm.AUserPwd = QStringLiteral("Pw-Ivan-1");
        MessageSeam::setNextAnswer(mrOk);
        QCOMPARE(PortalSignIn(session, [] { return false; }), TSignInEnd::Cancelled);
        QVERIFY(!dm.isConnected());
        QCOMPARE(MessageSeam::history().size(), 1);
        const QString shown = MessageSeam::history()[0].text;
        QVERIFY2(shown.startsWith(TlsRefusal), qPrintable(shown));
        // The reason word is searched case-insensitively after the fixed refusal prefix.
        QVERIFY2(shown.mid(TlsRefusal.size()).contains(why, Qt::CaseInsensitive), qPrintable(shown));
        // No request for /ap.php may appear in the new part of the server log, which shows the
        // credentials were never sent.
        QVERIFY2(!m_portal->log().mid(before.size()).contains(QStringLiteral("/ap.php")),
                 qPrintable(m_portal->log()));
    }

    void plainHttpOnlyToThisComputer_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:8080" << true;
        QTest::newRow("another loopback address") << "http://127.1.2.3:8080" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:8080" << true;
        // The host name is compared without regard to case.
        QTest::newRow("localhost") << "http://LocalHost:8080" << true;
        QTest::newRow("a name") << "http://portal.example" << false;
        // Names are not checked by prefix or suffix: only exact loopback addresses and localhost
        // are accepted.
        QTest::newRow("a name that begins like loopback") << "http://127.0.0.1.example.com" << false;
        QTest::newRow("a name that ends like localhost") << "http://evil-localhost" << false;
        QTest::newRow("a local network address") << "http://192.168.1.10" << false;
        QTest::newRow("unspecified address") << "http://0.0.0.0:8080" << false;
    }
    void plainHttpOnlyToThisComputer() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(PlainHttpAllowed(QUrl(url)), allowed);
    }

    void plainHttpToAnotherComputerIsRefused() {
        // ".invalid" never resolves: should the refusal fail, nothing leaves this computer either.
        usePortal(QStringLiteral("http://portal.invalid:8080"));
        TDM dm;
        TDatabaseSession session(dm);
        ConPrm.AUserLog = QStringLiteral("ivan.petrov");
        ConPrm.AUserPwd = QStringLiteral("Pw-Ivan-1");
        MessageSeam::setNextAnswer(mrOk);
        QCOMPARE(PortalSignIn(session, [] { return false; }), TSignInEnd::Cancelled);
        QCOMPARE(MessageSeam::history().size(), 1);
        // The refusal message repeats the configured address exactly as stored.
        QCOMPARE(MessageSeam::history()[0].text,
                 FailureText +
                     QStringLiteral("Адрес портала http://portal.invalid:8080 не защищён: без шифрования "
                                    "(http) вход возможен только на этом компьютере, укажите адрес "
                                    "https://. Логин и пароль не отправлены."));
    }

    void caFileSettingComesBeforeTheEnvironment() {
        QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
        // With neither the setting nor the environment variable, the result is an empty string.
        settings.remove(QStringLiteral("Portal/CaFile"));
        QCOMPARE(PortalCaFile(), QString());
        qputenv("DOMARIX_PORTAL_CA_FILE", "/from/environment.pem");
        // The environment variable is used only while the setting is absent.
        QCOMPARE(PortalCaFile(), QStringLiteral("/from/environment.pem"));
        settings.setValue(QStringLiteral("Portal/CaFile"), QStringLiteral("/from/settings.pem"));
        QCOMPARE(PortalCaFile(), QStringLiteral("/from/settings.pem"));
        // Restores both sources for later tests; init writes the CaFile key again anyway.
        qunsetenv("DOMARIX_PORTAL_CA_FILE");
        settings.remove(QStringLiteral("Portal/CaFile"));
    }

    // A newer version is offered; an older one only when the setting allows it (a genuine older
    // release is not installed over a newer one); a text that is no dotted version whenever it
    // differs.
    void updateOffered_data() {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<bool>("allowOlder");
        QTest::addColumn<bool>("offered");
        QTest::newRow("same") << "1.0.4.0" << true << false;
        QTest::newRow("same, fewer parts") << "1.0.4" << false << false;
        QTest::newRow("newer") << "1.0.5.0" << false << true;
        // Parts compare as numbers, so 10 is greater than 4; a text comparison would rank "10"
        // below "4".
        QTest::newRow("newer by a tenth part") << "1.0.10.0" << false << true;
        QTest::newRow("older") << "1.0.3.0" << false << false;
        QTest::newRow("older, allowed") << "1.0.3.0" << true << true;
        // The trailing blank makes the text not a version, and because it differs from the current
        // one an update is offered.
        QTest::newRow("not a version") << "1.0.4.0 " << false << true;
    }
    void updateOffered() {
        QFETCH(QString, announced);
        QFETCH(bool, allowOlder);
        QFETCH(bool, offered);
        QCOMPARE(IsUpdateOffered(QStringLiteral("1.0.4.0"), announced, allowOlder), offered);
    }

    void versionDifferenceHandsOverToTheUpdater_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        const QString url = QStringLiteral("http://127.0.0.1:1/setup.exe");
        QTest::newRow("newer, Yes") << "newer" << int(mrYes) << "1.0.5.0"
                                    << "http://127.0.0.1:1/get it/Domarix new.exe";
        QTest::newRow("newer, No") << "newer" << int(mrNo) << "1.0.5.0"
                                   << "";
        QTest::newRow("older allowed, Yes") << "older" << int(mrYes) << "1.0.3.0" << url;
        QTest::newRow("trailing blank, Yes") << "blank" << int(mrYes) << "1.0.4.0 " << url;
    }
    void versionDifferenceHandsOverToTheUpdater() {
        QFETCH(QString, login);
        QFETCH(int, answer);
        QFETCH(QString, version);
        QFETCH(QString, url);
        usePortal(m_prepared->url());
        QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
        // Only the "older" row allows an older version, since it needs that setting for an update
        // to be offered at all.
        settings.setValue(QStringLiteral("Updater/AllowOlderVersion"), login == QLatin1String("older"));
        // The guard removes the whole Updater group even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([] {
            QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix")).remove(QStringLiteral("Updater"));
        });

        // A stand-in updater that writes down its arguments.
        QTemporaryDir appDir;
        const QString updater = appDir.filePath(QStringLiteral("updater"));
        const QString argsFile = appDir.filePath(QStringLiteral("args.txt"));
        {
            QFile script(updater);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Writes one argument per line into args.tmp and then renames it. args.txt therefore
            // appears only when complete, and only in the updater's working directory.
            script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp && mv "
                         "args.tmp args.txt\n");
        }
        // Without the owner-execute bit the script could not be started.
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The updater is looked up in AAppDir, so the directory gets a trailing slash.
        AppPrm.AAppDir = appDir.path() + u'/';

        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(m_db->name());
        ConPrm.AUserLog = login;
        ConPrm.AUserPwd = QStringLiteral("any");
        MessageSeam::setNextAnswer(answer);
        bool askedAgain = false;
        // Both Yes and No end the sign-in with Updating. The retry callback is never called, and
        // no connection or user id is set.
        QCOMPARE(PortalSignIn(session, [&] { return askedAgain = true, false; }), TSignInEnd::Updating);
        QVERIFY(!askedAgain);
        QVERIFY(!dm.isConnected());
        QCOMPARE(AppPrm.AUserID, 0);
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history()[0].kind, mtConfirmation);
        QCOMPARE(MessageSeam::history()[0].text,
                 QStringLiteral(
                     "Обнаружена новая версия программы - %1\r\nСкачать новую версию и обновить программу?")
                     .arg(version));
        if (answer == mrYes) {
            // The updater runs on its own, so the test polls for the finished arguments file for
            // up to 10 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsFile), 10000);
            QFile args(argsFile);
            QVERIFY(args.open(QIODevice::ReadOnly));
            // Expected arguments: -u with the download URL, -e with a setup file name built from
            // the announced version (trailing blank included), then -x.
            const QStringList expected{QStringLiteral("-u"), url, QStringLiteral("-e"),
                                       QStringLiteral("Domarix_%1_setup.exe").arg(version),
                                       QStringLiteral("-x")};
            QCOMPARE(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
        } else {
            // After No, the updater must not have run.
            QVERIFY(!QFile::exists(argsFile));
        }
    }
};

// Generates main(), which runs every private slot of the class in declaration order.
QTEST_MAIN(TestPortalSignIn)
#include "TestPortalSignIn.moc"
