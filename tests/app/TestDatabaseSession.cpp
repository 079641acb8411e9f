#include "DatabaseSession.h"
#include "Errors.h"
#include "MessageSeam.h"
#include "PortalUsers.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QTest>
#include <QTimer>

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

int scalar(TestDb& db, const QString& sql) {
    QSqlQuery q = db.dm().query(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestDatabaseSession : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageSeam::reset(); }

    void connectReadsUserAndRunsTimer() {
        TestDb db;
        const int id = AddPortalUser(QStringLiteral("anna"), QStringLiteral("pw"), QString());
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

    void unknownLoginGivesZero() {
        TestDb db;
        directSession(db);
        ConPrm.AUserLog = QStringLiteral("nobody' OR '1'='1");
        AddPortalUser(QStringLiteral("someone"), QStringLiteral("pw"), QString());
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
        db.dm().execute(QStringLiteral("CREATE TABLE Probe (n INT)"));
        directSession(db);
        TDM dm;
        TDatabaseSession session(dm);
        session.setDatabaseName(db.name());
        QVERIFY(session.ConnectDatabase());
        int reconnects = 0;
        connect(&dm, &TDM::reconnected, this, [&] { ++reconnects; });

        auto killSession = [&] {
            const int id = GetSQLInt(QStringLiteral("SELECT CONNECTION_ID()"));
            QVERIFY(id > 0);
            TestDb::adminExec(QStringLiteral("KILL %1").arg(id));
        };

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
};

QTEST_MAIN(TestDatabaseSession)
#include "TestDatabaseSession.moc"
