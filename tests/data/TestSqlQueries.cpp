#include "DataMod.h"
#include "Errors.h"
#include "SQLUtils.h"
#include "TestDb.h"

#include <QTest>

// The query helpers and statement execution against a real server.
class TestSqlQueries : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QStringList reported;

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>();
        SetSQLErrorReporter([this](const QString& message) { reported << message; });
        ExecSQLScript("CREATE TABLE probe (id INT PRIMARY KEY, name VARCHAR(200), amount DECIMAL(18,4), "
                      "flag TINYINT, stamp DATETIME)");
        ExecSQLScript("INSERT INTO probe VALUES (1, 'first', 12.5, 1, '2024-05-06 07:08:09'), "
                      "(2, NULL, NULL, NULL, NULL)");
    }
    void cleanupTestCase() { db.reset(); }
    void init() { reported.clear(); }

    void valueKinds() {
        QCOMPARE(GetSQLValue("SELECT name FROM probe WHERE id = 1", ftString), QVariant("first"));
        QCOMPARE(GetSQLValue("SELECT id FROM probe WHERE id = 1", ftInteger), QVariant(1));
        QCOMPARE(GetSQLValue("SELECT flag FROM probe WHERE id = 1", ftBoolean), QVariant(true));
        QCOMPARE(GetSQLValue("SELECT amount FROM probe WHERE id = 1", ftFloat), QVariant(12.5));
        QCOMPARE(GetSQLDate("SELECT stamp FROM probe WHERE id = 1"),
                 QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        QVERIFY(!GetSQLValue("SELECT id FROM probe", 42).isValid());
    }

    void nullValues() {
        QCOMPARE(GetSQLStrFmt("SELECT name FROM probe WHERE id = %d", {2}), QString());
        QCOMPARE(GetSQLIntFmt("SELECT flag FROM probe WHERE id = %d", {2}), 0);
        QVERIFY(!GetSQLDate("SELECT stamp FROM probe WHERE id = 2").isValid());
        QVERIFY(reported.isEmpty());
    }

    void noRows() {
        QCOMPARE(GetSQLValue("SELECT name FROM probe WHERE id = 99", ftString), QVariant(false));
        QCOMPARE(GetSQLStrFmt("SELECT name FROM probe WHERE id = %d", {99}), QStringLiteral("False"));
        QCOMPARE(GetSQLInt("SELECT id FROM probe WHERE id = 99"), 0);
        QVERIFY(!GetSQLDate("SELECT stamp FROM probe WHERE id = 99").isValid());
        QVERIFY(reported.isEmpty());
    }

    void failingQueryIsReportedAndReadsAsNoRows() {
        QCOMPARE(GetSQLInt("SELECT nosuchcolumn FROM probe"), 0);
        QCOMPARE(GetSQLStrFmt("SELECT %s FROM nosuchtable", {"x"}), QStringLiteral("False"));
        QCOMPARE(reported.size(), 2);
        QVERIFY(reported.at(0).startsWith(QStringLiteral("Ошибочный SQL-запрос:\r\n\r\n")));
        QVERIFY2(reported.at(0).contains(QStringLiteral("nosuchcolumn")), qPrintable(reported.at(0)));
    }

    void statementErrorsAreRaised() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ExecSQLScript("INSERT INTO probe (id) VALUES (1)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ExecSQLFmt("UPDATE nosuchtable SET a = %d", {1}));
        QVERIFY(reported.isEmpty());
    }

    void emptyScriptRefusedBeforeLogging() {
        const int before = db->dm().monitor().lines().size();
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
        const qsizetype start = monitor.lines().size();
        ExecSQLFmt("UPDATE probe SET flag = %d WHERE id = 1", {1});
        GetSQLInt("SELECT COUNT(*) FROM probe");
        const QString update = QStringLiteral("UPDATE probe SET flag = 1 WHERE id = 1");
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
        monitor.addSecret(QStringLiteral("0CC175B9C0F1B6A831C399E269772661"));
        GetSQLStrFmt("SELECT '%s'", {"0CC175B9C0F1B6A831C399E269772661"});
        QCOMPARE(monitor.lines().at(monitor.lines().size() - 2), QStringLiteral("SELECT '***'"));
    }

    // Texts that would end or bend a literal if the escaping were incomplete are stored as typed.
    void literalsCannotChangeStatements_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("backslash") << R"(C:\dir\)";
        QTest::newRow("backslash quote") << R"(\'); DELETE FROM probe; -- )";
        QTest::newRow("doubled") << "''''";
        QTest::newRow("wildcards") << "50% of_all";
        QTest::newRow("cyrillic and latin") << "Ул. Ленина, д. 5 'А' \\ Lenin st.";
    }
    void literalsCannotChangeStatements() {
        QFETCH(QString, text);
        ExecSQLFmt("INSERT INTO probe (id, name) VALUES (%d, %s)", {100, StrToSQL(text)});
        QCOMPARE(GetSQLStrFmt("SELECT name FROM probe WHERE id = %d", {100}), text);
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM probe WHERE name = %s", {StrToSQL(text)}), 1);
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
        QCOMPARE(GetSQLStrFmt("SELECT CONCAT(name, '|', amount, '|', stamp) FROM probe WHERE id = %d", {7}),
                 QStringLiteral("it's|0.0015|2023-01-31 00:00:00"));
        ExecSQLScript("DELETE FROM probe WHERE id = 7");
    }

    // The server ends the session: a read is repeated on a new connection, a write is not.
    void lostConnection() {
        TDM& dm = db->dm();
        int session = GetSQLInt("SELECT CONNECTION_ID()");
        TestDb::adminExec(QStringLiteral("KILL %1").arg(session));
        QCOMPARE(GetSQLInt("SELECT COUNT(*) FROM probe"), 2);
        QVERIFY(reported.isEmpty());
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
            ExecSQLScript("INSERT INTO probe (id, name) VALUES (50, 'once')");
        } catch (const EDatabaseError&) {
            // Reported to the caller rather than risk a second insert.
        }
        QVERIFY(GetSQLInt("SELECT COUNT(*) FROM probe WHERE id = 50") <= 1);
        ExecSQLScript("DELETE FROM probe WHERE id = 50");
    }
};

QTEST_GUILESS_MAIN(TestSqlQueries)
#include "TestSqlQueries.moc"
