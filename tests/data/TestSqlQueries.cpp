/*
 * Runs the query helpers, statement builders and transactions against a live database from TestDb.
 * It checks results, the SQL monitor log, error reporting and recovery after the server ends a
 * session. initTestCase creates the probe table with row 1 filled and row 2 NULL apart from its
 * id. Most slots expect exactly those two rows on entry and delete whatever they add before
 * leaving. Slots run in declaration order and share the one database, the connection returned by
 * db->dm() and its monitor. Slots that need an outside view open a sibling connection.
 */
#include "DataMod.h"
#include "Errors.h"
#include "SQLUtils.h"
#include "SqlTransaction.h"
#include "TestDb.h"

#include <QTest>

// The query helpers and statement execution against a real server.
class TestSqlQueries : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and released in cleanupTestCase, so every slot in between can reach
    // the database through it.
    std::unique_ptr<TestDb> db;

    // The rows of probe that a session of its own sees.
    int otherSessionCount(const QString& where) {
        std::unique_ptr<TDM> other = db->dm().openSibling();
        QSqlQuery q = other->query("SELECT COUNT(*) FROM probe WHERE " + where);
        // A COUNT query always returns one row, so -1 can only mean that no row came back and is
        // never mistaken for zero.
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->exec("CREATE TABLE probe (id INT PRIMARY KEY, name VARCHAR(200), amount DECIMAL(18,4), "
                         "flag TINYINT, stamp DATETIME)"));
        // Gives the program's account the row rights on probe. The table itself was created
        // through db->exec, while all later statements go through the module's helpers.
        db->grantProgram("SELECT, INSERT, UPDATE, DELETE", "probe");
        // Row 2 is NULL in every column except id, so nullValues can show that a NULL reads the
        // same as the missing row in noRows.
        ExecSQLScript("INSERT INTO probe VALUES (1, 'first', 12.5, 1, '2024-05-06 07:08:09'), "
                      "(2, NULL, NULL, NULL, NULL)");
    }
    void cleanupTestCase() { db.reset(); }

    void valueKinds() {
        QCOMPARE(GetSQLValue("SELECT name FROM probe WHERE id = 1", ftString), QVariant("first"));
        QCOMPARE(GetSQLValue("SELECT id FROM probe WHERE id = 1", ftInteger), QVariant(1));
        QCOMPARE(GetSQLValue("SELECT flag FROM probe WHERE id = 1", ftBoolean), QVariant(true));
        QCOMPARE(GetSQLValue("SELECT amount FROM probe WHERE id = 1", ftFloat), QVariant(12.5));
        QCOMPARE(GetSQLDate("SELECT stamp FROM probe WHERE id = 1"),
                 QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        // An unknown field kind, here 42, yields an invalid QVariant rather than an error.
        QVERIFY(!GetSQLValue("SELECT id FROM probe", 42).isValid());
    }

    void nullValues() {
        // NULL read as text is an empty QString, and read as an integer is 0.
        QCOMPARE(GetSQLStrFmt("SELECT name FROM probe WHERE id = %d", {2}), QString());
        QCOMPARE(GetSQLIntFmt("SELECT flag FROM probe WHERE id = %d", {2}), 0);
        QVERIFY(!GetSQLDate("SELECT stamp FROM probe WHERE id = 2").isValid());
    }

    void noRows() {
        // With no row, a string kind still gives a QVariant holding an empty QString, not an
        // invalid QVariant.
        QCOMPARE(GetSQLValue("SELECT name FROM probe WHERE id = 99", ftString), QVariant(QString()));
        QCOMPARE(GetSQLStrFmt("SELECT name FROM probe WHERE id = %d", {99}), QString());
        QCOMPARE(GetSQLInt("SELECT id FROM probe WHERE id = 99"), 0);
        QVERIFY(!GetSQLDate("SELECT stamp FROM probe WHERE id = 99").isValid());
    }

    // Every helper raises the server's error to its caller; none reads a failure as a value.
    void errorsAreRaised() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetSQLInt("SELECT nosuchcolumn FROM probe"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetSQLStrFmt("SELECT %s FROM nosuchtable", {"x"}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetSQLDate("SELECT stamp FROM nosuchtable"));
        // Id 1 already exists, so the primary key rejects this insert and ExecSQLScript must
        // throw.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ExecSQLScript("INSERT INTO probe (id) VALUES (1)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ExecSQLFmt("UPDATE nosuchtable SET a = %d", {1}));
    }

    void emptyScriptRefusedBeforeLogging() {
        // Comparing the monitor's line count before and after shows that a blank script is refused
        // before anything is logged.
        const int before = db->dm().monitor().lines().size();
        // Both a null string and whitespace-only text count as an empty script.
        for (const QString& blank : {QString(), QStringLiteral(" \r\n\t ")}) {
            try {
                ExecSQLScript(blank);
                QFAIL("no error raised");
            } catch (const EDomarixError& e) {
                QCOMPARE(e.message(), QStringLiteral("Скрипт не введен"));
            }
        }
        QCOMPARE(db->dm().monitor().lines().size(), before);
    }

    void monitorBlocks() {
        SqlMonitor& monitor = db->dm().monitor();
        const int sections = monitor.sectionCount();
        // Only the lines added from here on are compared, since earlier slots have already filled
        // the log.
        const qsizetype start = monitor.lines().size();
        ExecSQLFmt("UPDATE probe SET flag = %d WHERE id = 1", {1});
        GetSQLInt("SELECT COUNT(*) FROM probe");
        const QString update = QStringLiteral("UPDATE probe SET flag = 1 WHERE id = 1");
        // The expected log is an Exec block with the statement, a numbered section repeating it,
        // then the next section with the SELECT. Each statement is framed by empty lines, section
        // numbers continue from the count taken above, and the %d has become 1 in every logged
        // copy.
        const QStringList expected{"--Exec--",
                                   "",
                                   update,
                                   "",
                                   QStringLiteral("--Section %1--").arg(sections + 1),
                                   "",
                                   update,
                                   "",
                                   QStringLiteral("--Section %1--").arg(sections + 2),
                                   "",
                                   "SELECT COUNT(*) FROM probe",
                                   ""};
        QCOMPARE(monitor.lines().mid(start), expected);
    }

    void monitorMasksSecrets() {
        SqlMonitor& monitor = db->dm().monitor();
        monitor.addSecret(QStringLiteral("0C9A8074F8640985DA6ABE73BA57ACCD"));
        GetSQLStrFmt("SELECT '%s'", {"0C9A8074F8640985DA6ABE73BA57ACCD"});
        // The last logged line is the empty line after a statement, so size()-2 is the statement
        // itself. The registered secret text in it must appear as ***.
        QCOMPARE(monitor.lines().at(monitor.lines().size() - 2), QStringLiteral("SELECT '***'"));
    }

    // Texts that would end or bend a literal if the escaping were incomplete are stored as typed.
    void literalsCannotChangeStatements_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("backslash") << R"(C:\dir\)";
        // A backslash before a quote, followed by a second statement. The row count check below
        // shows that the DELETE never ran and the text was stored whole.
        QTest::newRow("backslash quote") << R"(\'); DELETE FROM probe; -- )";
        QTest::newRow("doubled") << "''''";
        // % and _ are LIKE wildcards but plain characters in an = comparison, so the count must be
        // exactly 1.
        QTest::newRow("wildcards") << "50% of_all";
        QTest::newRow("cyrillic and latin") << "Ул. Ленина, д. 5 'А' \\ Lenin st.";
    }
    void literalsCannotChangeStatements() {
        QFETCH(QString, text);
        ExecSQLFmt("INSERT INTO probe (id, name) VALUES (%d, %s)", {100, StrToSQL(text)});
        QCOMPARE(GetSQLStrFmt("SELECT name FROM probe WHERE id = %d", {100}), text);
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM probe WHERE name = %s", {StrToSQL(text)}), 1);
        // Three rows, the two from initTestCase plus id 100, show the text neither added a
        // statement nor removed rows.
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe"), 3);
        ExecSQLScript("DELETE FROM probe WHERE id = 100");
    }

    void builtStatementsRunAsWritten() {
        const QDateTime stamp(QDate(2023, 1, 31), QTime(0, 0));
        ExecSQLScript(MakeInsertSQL("probe", {7, QStringLiteral("built"), 3.5, true, stamp},
                                    {"id", "name", "amount", "flag", "stamp"}));
        ExecSQLScript(MakeUpdateSQL("probe", "id = 7",
                                    {QStringLiteral("it's"), QVariant::fromValue(Currency::fromRaw(15))},
                                    {"name", "amount"}));
        // CONCAT reads back all three conversions at once. The currency raw value 15 is 0.0015,
        // and the stamp written as a date-only literal reads back with 00:00:00.
        QCOMPARE(GetSQLStrFmt("SELECT CONCAT(name, '|', amount, '|', stamp) FROM probe WHERE id = %d", {7}),
                 QStringLiteral("it's|0.0015|2023-01-31 00:00:00"));
        ExecSQLScript("DELETE FROM probe WHERE id = 7");
    }

    // The server ends the session: a read is repeated on a new connection, a write is not.
    void lostConnection() {
        TDM& dm = db->dm();
        // CONNECTION_ID is the server's id for this session. KILL through the admin connection
        // ends the session from outside.
        int session = GetSQLInt("SELECT CONNECTION_ID()");
        TestDb::adminExec(QStringLiteral("KILL %1").arg(session));
        // The read still succeeds because it is run again on a new connection, and 2 confirms it
        // saw the same data.
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe"), 2);
        QVERIFY(dm.isConnected());
        // The session settings came back with the new connection.
        QVERIFY(GetSQLStrFmt("SELECT @@SESSION.sql_mode", QVariantList())
                    .contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
        QCOMPARE(GetSQLStrFmt("SELECT CONCAT_WS(' ', @@character_set_client, @@character_set_connection, "
                              "@@character_set_results)",
                              QVariantList()),
                 QStringLiteral("utf8mb4 utf8mb4 utf8mb4"));

        session = GetSQLInt("SELECT CONNECTION_ID()");
        TestDb::adminExec(QStringLiteral("KILL %1").arg(session));
        try {
            // The write is not repeated on the new session, so the failure may reach the caller
            // here.
            ExecSQLScript("INSERT INTO probe (id, name) VALUES (50, 'once')");
        } catch (const EDatabaseError&) {
            // Reported to the caller rather than risk a second insert.
        }
        // Whether the insert ran once or not at all, there must never be two rows with id 50.
        QVERIFY(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id = 50") <= 1);
        ExecSQLScript("DELETE FROM probe WHERE id = 50");
    }

    // A group of statements is all or nothing; the module never opens a second transaction on a
    // connection that has one (which the server would take as a commit of the first).
    void transactionsAreAllOrNothing() {
        {
            TSqlTransaction tx;
            ExecSQLScript("INSERT INTO probe (id, name) VALUES (60, 'kept')");
            tx.Commit();
        }
        {
            TSqlTransaction tx;
            ExecSQLScript("INSERT INTO probe (id, name) VALUES (61, 'dropped')");
            // Id 60 was committed by the first block, so this insert fails. tx then leaves scope
            // without Commit, and the count below shows that row 61 was discarded with it.
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, ExecSQLScript("INSERT INTO probe (id) VALUES (60)"));
        }
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id IN (60, 61)"), 1);

        TSqlTransaction outer;
        ExecSQLScript("INSERT INTO probe (id, name) VALUES (62, 'outer')");
        // Opening a transaction while outer is still open must throw instead of starting a nested
        // one.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TSqlTransaction());
        // Transaction control sent as a plain script is refused, including lowercase and
        // leading-space forms, so a script cannot end or replace the open transaction.
        for (const char* control : {"START TRANSACTION", " begin", "COMMIT", "rollback"})
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, ExecSQLScript(control));
        // After every refusal the module still reports outer as open.
        QVERIFY(db->dm().inTransaction());
        // Another session does not see the uncommitted row: the transaction is still open.
        QCOMPARE(otherSessionCount("id = 62"), 0);
        outer.Commit();
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id = 62"), 1);
        ExecSQLScript("DELETE FROM probe WHERE id >= 60");
    }

    // The session dies inside a transaction: nothing of it is repeated on the new session, the
    // COMMIT included, and the caller is told; the next statement works on a new session.
    void sessionKilledInTransaction_data() {
        QTest::addColumn<bool>("killBeforeCommit");
        QTest::newRow("before a statement") << false;
        QTest::newRow("before the commit") << true;
    }
    void sessionKilledInTransaction() {
        QFETCH(bool, killBeforeCommit);
        TDM& dm = db->dm();
        try {
            // The kill comes after the first insert, inside the transaction. The data row decides
            // whether one more statement runs before Commit.
            TSqlTransaction tx;
            ExecSQLScript("INSERT INTO probe (id, name) VALUES (70, 'first')");
            TestDb::adminExec(QStringLiteral("KILL %1").arg(GetSQLInt("SELECT CONNECTION_ID()")));
            if (!killBeforeCommit)
                ExecSQLScript("INSERT INTO probe (id, name) VALUES (71, 'second')");
            // Whichever call first meets the dead session must throw the TransactionLostText
            // error. A Commit that returns normally fails the test.
            tx.Commit();
            QFAIL("the lost transaction was reported as done");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), TDM::TransactionLostText());
        }
        // The lost transaction is cleared, so the module no longer reports one as open.
        QVERIFY(!dm.inTransaction());
        // Neither row exists, because the server dropped the uncommitted work and nothing was
        // replayed on the new session.
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id IN (70, 71)"), 0);
        // The connection works again, outside any transaction.
        ExecSQLScript("INSERT INTO probe (id, name) VALUES (72, 'after')");
        // A separate session sees row 72 at once, which shows the insert was committed without any
        // transaction around it.
        QCOMPARE(otherSessionCount("id = 72"), 1);
        ExecSQLScript("DELETE FROM probe WHERE id = 72");
    }

    // A second connection of the module's own: its transaction is invisible to the first and
    // cannot be ended by it; its statements reach the same monitor.
    void siblingConnection() {
        TDM& dm = db->dm();
        // Opening a sibling does not change the current connection, as the next line checks.
        std::unique_ptr<TDM> own = dm.openSibling();
        QCOMPARE(TDM::current(), &dm);
        const int sections = dm.monitor().sectionCount();
        own->beginTransaction();
        own->execute("INSERT INTO probe (id, name) VALUES (80, 'own')");
        // The sibling writes to the same monitor as the main connection, so its statement adds a
        // section there.
        QVERIFY(dm.monitor().sectionCount() > sections);
        {
            TSqlTransaction other;
            ExecSQLScript("INSERT INTO probe (id, name) VALUES (81, 'main')");
            other.Commit();
        }
        // Row 80 is still uncommitted in the sibling, so the main connection sees 0. Committing on
        // the main connection did not commit the sibling's work.
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id = 80"), 0);
        own->rollback();
        // After the sibling's rollback, only the main connection's row 81 remains.
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id IN (80, 81)"), 1);
        ExecSQLScript("DELETE FROM probe WHERE id = 81");
    }
};

// Creates a QCoreApplication without a GUI before the slots run.
QTEST_GUILESS_MAIN(TestSqlQueries)
#include "TestSqlQueries.moc"
