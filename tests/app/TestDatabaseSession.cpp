#include "DatabaseSession.h"
#include "Errors.h"
#include "MessageSeam.h"
#include "PortalUsers.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "SignInOrgCard.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace {

void directSession(const TestDb& db) {
    ConPrm = TConPrm();
    AppPrm = TAppPrm();
    const ConnectionParams p = db.params();
    AppPrm.ASQLHost = p.host;
    AppPrm.ASQLPort = p.port;
    AppPrm.ASQLLogin = p.user;
    AppPrm.ASQLPass = p.password;
}

// Checks read as administrator.
int scalar(TestDb& db, const QString& sql) {
    const QVariant v = db.value(sql);
    return v.isValid() ? v.toInt() : -1;
}

QString scalarText(TestDb& db, const QString& sql) {
    return db.value(sql).toString();
}

// A scratch table of the test, open to the program's account.
void createProbe(TestDb& db, const QString& definition) {
    QVERIFY2(db.exec(QStringLiteral("CREATE TABLE Probe ") + definition), qPrintable(db.error()));
    db.grantProgram(QStringLiteral("SELECT, INSERT, UPDATE, DELETE"), QStringLiteral("Probe"));
}

// A database account of its own for one test, on the test's database, dropped again at the end.
class TestAccount {
public:
    TestAccount(const TestDb& db, const QString& limits = QString())
        : m_name(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(12)) {
        const QString host = db.params().host;
        m_user = QStringLiteral("'%1'@'%2'").arg(m_name, host);
        TestDb::adminExec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'pw-%2' %3; "
                                         "GRANT SELECT, INSERT, UPDATE, DELETE ON `%4`.* TO %1")
                              .arg(m_user, m_name, limits, db.name()));
    }
    ~TestAccount() { TestDb::adminExec(QStringLiteral("DROP USER IF EXISTS %1").arg(m_user)); }
    // Makes the session's database values those of this account.
    void use() const {
        AppPrm.ASQLLogin = m_name;
        AppPrm.ASQLPass = QStringLiteral("pw-") + m_name;
    }
    void lock(bool locked) const {
        TestDb::adminExec(QStringLiteral("ALTER USER %1 ACCOUNT %2")
                              .arg(m_user, locked ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK")));
    }

private:
    QString m_name;
    QString m_user;
};

void killSession() {
    const int id = GetSQLInt(QStringLiteral("SELECT CONNECTION_ID()"));
    QVERIFY(id > 0);
    TestDb::adminExec(QStringLiteral("KILL %1").arg(id));
}

// The text of the database error `statement` raises, or an empty text when it runs.
QString errorOf(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestDatabaseSession : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageSeam::reset(); }

    void connectReadsUserAndRunsTimer() {
        TestDb db;
        const int id = AddPortalUser(db, QStringLiteral("anna"), QStringLiteral("pw"), QString());
        directSession(db);
        ConPrm.AUserLog = QStringLiteral("anna");
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(!session.Timer1->isActive());
        QVERIFY(session.ConnectDatabase());
        QCOMPARE(AppPrm.AUserID, id);
        QVERIFY(session.Timer1->isActive());
        QCOMPARE(session.Timer1->interval(), 600000);

        QCOMPARE(
            scalar(db,
                   QStringLiteral("SELECT last_user_activity IS NULL FROM Users WHERE user_id = %1").arg(id)),
            1);
        session.Timer1Timer();
        QCOMPARE(
            scalar(db, QStringLiteral("SELECT last_user_activity IS NOT NULL FROM Users WHERE user_id = %1")
                           .arg(id)),
            1);

        dm.close();
        QVERIFY(!session.Timer1->isActive());
    }

    // The first connection reads the user's id and the user's own organization card in one
    // statement, and the main window takes the card from there instead of reading it again; a
    // later connection reads the id alone and keeps no card.
    void firstConnectionBringsTheOrganizationCard_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("userKnown");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<bool>("cardKept");
        QTest::newRow("own card") << "user" << true << "" << true;
        QTest::newRow("quote in the login") << "nobody' OR '1'='1" << false << "" << true;
        QTest::newRow("unknown organization") << "user" << true << "7700000000" << false;
        QTest::newRow("not an INN") << "user" << true << "1' OR '1'='1" << false;
    }
    void firstConnectionBringsTheOrganizationCard() {
        QFETCH(QString, login);
        QFETCH(bool, userKnown);
        QFETCH(QString, inn);
        QFETCH(bool, cardKept);
        TestDb db(TestDb::Content::Demo);
        directSession(db);
        const QString userInn =
            scalarText(db, QStringLiteral("SELECT org_inn FROM Users WHERE user_login = 'user'"));
        QVERIFY(!userInn.isEmpty());
        AppPrm.AOrgINN = inn.isEmpty() ? userInn : inn;
        ConPrm.AUserLog = login;
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(session.ConnectDatabase());
        QCOMPARE(dm.monitor().sectionCount(), 1); // one read after the session settings
        const int userId = scalar(db, QStringLiteral("SELECT user_id FROM Users WHERE user_login = 'user'"));
        QCOMPARE(AppPrm.AUserID, userKnown ? userId : 0);
        QVERIFY(MessageSeam::history().isEmpty());

        const std::optional<TOrgRec> card = TakeSignInOrgCard(AppPrm.AOrgINN);
        QCOMPARE(card.has_value(), cardKept);
        if (card) {
            QCOMPARE(card->AOrgINN, userInn);
            QCOMPARE(card->AOrgName,
                     scalarText(db, QStringLiteral("SELECT org_name FROM Organizations WHERE org_inn = '%1'")
                                        .arg(userInn)));
            QVERIFY(card->AOTypeID > 0);
            QVERIFY(!card->AOTypeName.isEmpty());
        }
        QVERIFY(!TakeSignInOrgCard(AppPrm.AOrgINN)); // taken once

        dm.close();
        QVERIFY(session.ConnectDatabase());
        QCOMPARE(AppPrm.AUserID, userKnown ? userId : 0);
        QVERIFY(!TakeSignInOrgCard(AppPrm.AOrgINN));
    }

    // A card kept for one organization is not given for another, and is gone afterwards.
    void keptCardOnlyForItsOrganization() {
        TOrgRec card;
        card.AOrgINN = QStringLiteral("7701000001");
        KeepSignInOrgCard(card);
        QVERIFY(!TakeSignInOrgCard(QStringLiteral("7701000002")));
        QVERIFY(!TakeSignInOrgCard(QStringLiteral("7701000001")));
        KeepSignInOrgCard(card);
        DropSignInOrgCard();
        QVERIFY(!TakeSignInOrgCard(QStringLiteral("7701000001")));
    }

    // "localhost" names a TCP server at the reply's port, not the client's default Unix socket.
    void localhostGoesOverTcpToTheGivenPort() {
        TestDb db;
        directSession(db);
        AppPrm.ASQLHost = QStringLiteral("localhost");
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(session.ConnectDatabase());
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT @@port")), db.params().port);
        QVERIFY(MessageSeam::history().isEmpty());
    }

    void unknownLoginGivesZero() {
        TestDb db;
        directSession(db);
        ConPrm.AUserLog = QStringLiteral("nobody' OR '1'='1");
        AddPortalUser(db, QStringLiteral("someone"), QStringLiteral("pw"), QString());
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(session.ConnectDatabase());
        QCOMPARE(AppPrm.AUserID, 0);
        QVERIFY(MessageSeam::history().isEmpty()); // the quote did not break the statement
    }

    void refusedConnectionIsReported() {
        TestDb db;
        directSession(db);
        AppPrm.ASQLPass = QStringLiteral("not the password");
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(!session.ConnectDatabase());
        QCOMPARE(MessageSeam::history().size(), 1);
        const QString text = MessageSeam::history()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Ошибка подключения к серверу баз данных:\r\n\r\n")),
                 qPrintable(text));
        QVERIFY(text.size() > 45);
        QVERIFY(!session.Timer1->isActive());
    }

    // The server ends the session: a read is repeated on a new connection; a write that may have
    // reached the server is reported, never applied twice.
    void lostConnection() {
        TestDb db;
        createProbe(db, QStringLiteral("(n INT)"));
        directSession(db);
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(session.ConnectDatabase());
        int reconnects = 0;
        connect(&dm, &TDM::reconnected, this, [&] { ++reconnects; });

        killSession();
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT COUNT(*) + 5 FROM Probe")), 5);
        QCOMPARE(reconnects, 1);
        QVERIFY(MessageSeam::history().isEmpty());

        killSession();
        bool raised = false;
        try {
            ExecSQLFmt(QStringLiteral("INSERT INTO Probe (n) VALUES (%d)"), {1});
        } catch (const EDatabaseError&) {
            raised = true;
        }
        QCOMPARE(reconnects, 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Probe")), raised ? 0 : 1);

        // The connection is usable again, with its session settings.
        ExecSQLFmt(QStringLiteral("INSERT INTO Probe (n) VALUES (%d)"), {2});
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Probe WHERE n = 2")), 1);
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT @@SESSION.sql_mode LIKE '%NO_BACKSLASH_ESCAPES%'")), 1);
    }

    // A session setting the server refuses after the login: no half-set-up connection is kept.
    void refusedSessionSettingFailsTheConnection() {
        TestDb db;
        const int id = AddPortalUser(db, QStringLiteral("anna"), QStringLiteral("pw"), QString());
        QVERIFY(id > 0);
        directSession(db);
        ConPrm.AUserLog = QStringLiteral("anna");
        // One statement an hour, and an earlier connection of the account has sent it: the login
        // succeeds, the session settings are refused.
        const TestAccount account(db, QStringLiteral("WITH MAX_QUERIES_PER_HOUR 1"));
        account.use();
        {
            ConnectionParams earlier = db.params();
            earlier.user = AppPrm.ASQLLogin;
            earlier.password = AppPrm.ASQLPass;
            TDM first(nullptr, false);
            first.open(earlier);
        }
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(!session.ConnectDatabase());
        QVERIFY(!dm.isConnected());
        QVERIFY(!session.Timer1->isActive());
        QCOMPARE(AppPrm.AUserID, 0);
        QCOMPARE(MessageSeam::history().size(), 1);
        const QString text = MessageSeam::history()[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Ошибка подключения к серверу баз данных:\r\n\r\n")) &&
                     text.contains(QStringLiteral("max_queries_per_hour")),
                 qPrintable(text));
    }

    // A reconnect that fails leaves the connection lost, not closed for good: each later statement
    // tries again, and the activity timer reports the loss only once.
    void failedReconnectIsTriedAgain() {
        TestDb db;
        const int id = AddPortalUser(db, QStringLiteral("anna"), QStringLiteral("pw"), QString());
        directSession(db);
        ConPrm.AUserLog = QStringLiteral("anna");
        const TestAccount account(db);
        account.use();
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(session.ConnectDatabase());
        int lost = 0;
        connect(&dm, &TDM::connectionLost, this, [&] { ++lost; });

        account.lock(true);
        killSession();
        // The timer finds the loss first: it is reported once, later ticks stay quiet.
        QCOMPARE(errorOf([&] { session.Timer1Timer(); }), TDM::ConnectionLostText());
        QVERIFY(dm.isLost());
        QCOMPARE(errorOf([&] { session.Timer1Timer(); }), QString());
        QCOMPARE(errorOf([&] { session.Timer1Timer(); }), QString());
        // A command still learns that its statement did not run.
        QCOMPARE(errorOf([] { ExecSQLScript(QStringLiteral("UPDATE Users SET is_admin = 0")); }),
                 TDM::ConnectionLostText());
        QCOMPARE(lost, 1);
        QVERIFY(session.Timer1->isActive());

        account.lock(false);
        QCOMPARE(errorOf([&] { session.Timer1Timer(); }), QString());
        QVERIFY(!dm.isLost());
        QVERIFY(dm.isConnected());
        QCOMPARE(
            scalar(db, QStringLiteral("SELECT last_user_activity IS NOT NULL FROM Users WHERE user_id = %1")
                           .arg(id)),
            1);
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT @@SESSION.sql_mode LIKE '%NO_BACKSLASH_ESCAPES%'")), 1);
        QVERIFY(MessageSeam::history().isEmpty());
    }

    // The key of a new row belongs to the session of its INSERT: it is never read on another one.
    void newKeyIsNotReadOnAnotherSession() {
        TestDb db;
        createProbe(db, QStringLiteral("(id INT AUTO_INCREMENT PRIMARY KEY, n INT)"));
        db.dm().execute(QStringLiteral("INSERT INTO Probe (n) VALUES (0), (0), (0)"));
        directSession(db);
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(session.ConnectDatabase());

        ExecSQLScript(QStringLiteral("INSERT INTO Probe (n) VALUES (1)"));
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT LAST_INSERT_ID();")), 4);
        ExecSQLScript(QStringLiteral("INSERT INTO Probe (n) VALUES (2)"));
        killSession();
        QVERIFY(!errorOf([&] { dm.query(QStringLiteral("SELECT LAST_INSERT_ID();")); }).isEmpty());
        QVERIFY(dm.isConnected());

        // The INSERT's own key.
        QCOMPARE(ExecSQLInsert(QStringLiteral("INSERT INTO Probe (n) VALUES (3)")), 6);
        QCOMPARE(scalar(db, QStringLiteral("SELECT n FROM Probe WHERE id = 6")), 3);
        QCOMPARE(dm.monitor().lines().count(QStringLiteral("--Exec--")), 3);
    }
};

QTEST_MAIN(TestDatabaseSession)
#include "TestDatabaseSession.moc"
