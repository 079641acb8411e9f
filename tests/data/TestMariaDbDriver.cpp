/*
 * Runs the same work through MariaDbDriver and through Qt's QMYSQL driver and compares the results
 * as plain text. Connection opens a uniquely named QSqlDatabase for either driver. The describe
 * overloads and transcript turn a query's state, fields, rows and errors into string lists, so one
 * QCOMPARE shows any difference line by line, with Qt's side as the expectation. initTestCase must
 * run first: it sets the time zone, creates the test databases, opens the four long-lived
 * connections and runs Setup. The write tests share each side's database, so each of their rows
 * depends on the ones before it.
 */
#include "MariaDbDriver.h"
#include "TestDb.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

#include <ctime>
#include <functional>

// The program's driver side by side with Qt's MySQL driver: the same statements on the same data give
// the same values (type, nullness, text), sizes, row counts, generated keys, record fields and errors.
// Reads run on one database through both drivers; writes run on two databases of the same content,
// one per driver, in the same order.
namespace {

// int(d) indexes the two-entry sides arrays below, so Qt is always entry 0 and ours entry 1; the
// guards that read sides[0] rely on this order.
enum class Driver { Qt, Ours };

// Default connect options of every Connection: a 15-second connect timeout, and CLIENT_FOUND_ROWS,
// which makes an UPDATE report the rows it matched rather than only the rows it changed.
const QString ProgramOptions = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15;CLIENT_FOUND_ROWS");

// A named connection, removed again with this object.
class Connection {
public:
    // Opens at once and ignores the result of open(): callers check isOpen() or, in openErrors,
    // expect the failure. The UUID-based name lets several connections of either driver exist
    // together on the same database.
    Connection(Driver driver, const ConnectionParams& p, const QString& options = ProgramOptions)
        : m_name(QStringLiteral("cmp-") + QUuid::createUuid().toString(QUuid::Id128)), m_dbName(p.database) {
        QSqlDatabase db = driver == Driver::Qt ? QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name)
                                               : QSqlDatabase::addDatabase(new MariaDbDriver, m_name);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setDatabaseName(p.database);
        db.setConnectOptions(options);
        db.open();
    }
    // Closes and unregisters the connection by its name, so each test leaves no connection behind.
    ~Connection() {
        db().close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Passing false looks the connection up without trying to open it, so a connection that failed
    // to open, or was killed, is reported as it stands.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString& dbName() const { return m_dbName; }

private:
    QString m_name;
    QString m_dbName;
};

// Renders a value as its type name, then " null" for a null value, then its text. Two values
// compare equal here only if type, nullness and text all agree.
QString describe(const QVariant& v) {
    if (!v.isValid())
        return QStringLiteral("invalid");
    QString text;
    switch (v.typeId()) {
    // A date and time also carries its time spec and UTC offset, so a value read as UTC differs
    // from the same clock time read as local: at the +05 zone set in initTestCase, a local value
    // shows spec 0 offset 18000. An invalid value prints offset 0.
    case QMetaType::QDateTime: {
        const QDateTime stamp = v.toDateTime();
        text = QStringLiteral("%1 spec %2 offset %3")
                   .arg(stamp.toString(Qt::ISODateWithMs))
                   .arg(int(stamp.timeSpec()))
                   .arg(stamp.isValid() ? stamp.offsetFromUtc() : 0);
        break;
    }
    // Bytes go out as hex, so zero bytes and bytes that are not text compare exactly: X'00FF27'
    // reads as 00ff27.
    case QMetaType::QByteArray:
        text = QString::fromLatin1(v.toByteArray().toHex());
        break;
    // 17 significant digits identify a double exactly, so even a last-bit difference between the
    // drivers shows.
    case QMetaType::Double:
        text = QString::number(v.toDouble(), 'g', 17);
        break;
    default:
        text = v.toString();
    }
    // For example, a null QString gives "QString null " with an empty text, while an invalid
    // QVariant has already returned "invalid".
    return QStringLiteral("%1%2 %3").arg(QLatin1String(v.metaType().name()),
                                         v.isNull() ? QStringLiteral(" null") : QString(), text);
}

QString describe(const QSqlError& e) {
    return QStringLiteral("error type %1 code '%2' driver '%3' database '%4'")
        .arg(int(e.type()))
        .arg(e.nativeErrorCode(), e.driverText(), e.databaseText());
}

// Covers the QSqlField properties listed, including the default value through the QVariant
// overload, so the records both drivers build must match field by field.
QString describe(const QSqlField& f) {
    return QStringLiteral("field '%1' %2 table '%3' required %4 length %5 precision %6 auto %7 sqltype %8 "
                          "generated %9 readonly %10 default %11")
        .arg(f.name(), QLatin1String(f.metaType().name()), f.tableName())
        .arg(int(f.requiredStatus()))
        .arg(f.length())
        .arg(f.precision())
        .arg(f.isAutoValue())
        .arg(f.typeID())
        .arg(f.isGenerated())
        .arg(f.isReadOnly())
        .arg(describe(f.defaultValue()));
}

// Adds the query's own isNull() after each value, so both it and the value's nullness are
// compared; the position from at() makes row order count too.
QString rowText(const QSqlQuery& q) {
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i)
        values << describe(q.value(i)) + (q.isNull(i) ? QStringLiteral(" isNull") : QString());
    return QStringLiteral("at %1: ").arg(q.at()) + values.join(QStringLiteral(" | "));
}

// Everything a statement gives through the driver: the state after exec, the fields, and the rows as a
// forward-only query reads them or as a scrollable one visits them back and forth.
QStringList transcript(const Connection& c, const QString& sql, QSql::NumericalPrecisionPolicy policy,
                       bool forwardOnly) {
    // Each call uses a fresh query, so no earlier state leaks in. Forward-only and the precision
    // policy are set before exec because they govern how the result is fetched. Booleans print as
    // 1 or 0, so a successful exec reads "exec 1".
    QSqlQuery q(c.db());
    q.setForwardOnly(forwardOnly);
    q.setNumericalPrecisionPolicy(policy);
    QStringList t;
    t << QStringLiteral("exec %1").arg(q.exec(sql));
    t << describe(q.lastError());
    // size() is -1 where the size is unknown or the statement is not a query, and
    // numRowsAffected() is -1 where it cannot be told; both sides must agree on these too.
    t << QStringLiteral("active %1 select %2 size %3 affected %4 insert id %5")
             .arg(q.isActive())
             .arg(q.isSelect())
             .arg(q.size())
             .arg(q.numRowsAffected())
             .arg(describe(q.lastInsertId()));
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        t << describe(record.field(i));
    // A forward-only query is read to its end, then next() is tried once more past the end and its
    // result recorded.
    if (forwardOnly) {
        while (q.next())
            t << rowText(q);
        t << QStringLiteral("next after the end %1").arg(q.next());
    } else {
        // The midpoint of the result: 4 rows give 2, and a size of -1 gives 0, since integer
        // division truncates toward zero.
        const int middle = qMax(0, q.size() / 2);
        // The moves run in this order, each from where the last left the query. They visit the end
        // and the start, step forward, jump to the middle, step back, and seek two past the last
        // index (with 4 rows, index 5 against a last index of 3). Then they step back from there,
        // make a relative seek one row back (true makes it relative) and return to row 0. Each
        // step records whether it moved and the position.
        const std::pair<const char*, std::function<bool()>> moves[] = {
            {"last", [&] { return q.last(); }},
            {"first", [&] { return q.first(); }},
            {"next", [&] { return q.next(); }},
            {"seek middle", [&] { return q.seek(middle); }},
            {"previous", [&] { return q.previous(); }},
            {"seek past the end", [&] { return q.seek(q.size() + 1); }},
            {"previous from after the end", [&] { return q.previous(); }},
            {"seek back by one", [&] { return q.seek(-1, true); }},
            {"seek 0", [&] { return q.seek(0); }},
        };
        for (const auto& [name, move] : moves) {
            const bool moved = move();
            t << QStringLiteral("%1 %2 at %3").arg(QLatin1String(name)).arg(moved).arg(q.at());
            // Values are read only on a valid row, since before the first or after the last row
            // there is none to give.
            if (q.isValid())
                t << rowText(q);
        }
    }
    // Errors that arise while fetching, after exec succeeded, show up here rather than in the
    // error recorded right after exec.
    t << QStringLiteral("after reading: %1").arg(describe(q.lastError()));
    // Database names differ between the two sides of a write.
    t.replaceInStrings(c.dbName(), QStringLiteral("<db>"));
    return t;
}

// Runs the statements one by one, each with its own query, and stops at the first failure. It
// prints the statement and the server's error so the failing QVERIFY can be traced.
bool execAll(const Connection& c, const QStringList& statements) {
    for (const QString& sql : statements) {
        QSqlQuery q(c.db());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Schema and rows for all three databases. kinds has one column per column kind, including a
// generated one, and four rows: ordinary values, zeros, large and small values, and NULLs except
// name, which takes its default. plain has a text key; two_sets returns two result sets and
// add_plain writes. Later statements refer to ids 1 and 2 of these rows.
const QStringList Setup{
    QStringLiteral(
        "CREATE TABLE kinds (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, t1 TINYINT(1), tu TINYINT "
        "UNSIGNED, "
        "s SMALLINT, su SMALLINT UNSIGNED, m MEDIUMINT, mu MEDIUMINT UNSIGNED, i INT, iu INT UNSIGNED, "
        "bu BIGINT UNSIGNED, bits BIT(12), bit64 BIT(64), f FLOAT, d DOUBLE, money DECIMAL(18,4), "
        "area DECIMAL(12,4), day DATE, clock TIME, stamp DATETIME, stamp_ms DATETIME(3), ts TIMESTAMP NULL, "
        "yr YEAR, guid CHAR(36), name VARCHAR(200) NOT NULL DEFAULT '', about TEXT, raw VARBINARY(16), "
        "data BLOB, kind ENUM('a','b'), flags SET('x','y','z'), day_year SMALLINT AS (YEAR(day)) PERSISTENT) "
        "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
    QStringLiteral(
        "INSERT INTO kinds (t1, tu, s, su, m, mu, i, iu, bu, bits, bit64, f, d, money, area, day, clock, "
        "stamp, stamp_ms, ts, yr, guid, name, about, raw, data, kind, flags) VALUES "
        "(1, 200, -300, 60000, -8000000, 16000000, -2000000000, 4000000000, 18446744073709551615, "
        "b'101010101010', b'1111111111111111111111111111111111111111111111111111111111111111', 1.5e-7, "
        "-2.718281828459045, 12345678901234.5678, -0.0001, '2024-02-29', '-838:59:59', "
        "'2024-03-31 02:30:00', '1999-12-31 23:59:59.999', '2024-06-01 12:00:00', 2024, "
        "'0a1b2c3d-0000-4000-8000-123456789abc', 'Ул. Ленина, д. 5 \\'А\\' 😀', 'многострочный\\nтекст', "
        "X'00FF27', X'5C0027', 'b', 'x,z'), "
        "(0, 0, 0, 0, 0, 0, 0, 0, 0, b'0', b'0', 0, 0, 0, 0, '0000-00-00', '00:00:00', "
        "'0000-00-00 00:00:00', '1000-01-01 00:00:00.000', '1970-01-01 05:00:01', 1901, '', '', '', "
        "'', '', 'a', ''), "
        "(-128, 255, 32767, 0, 8388607, 0, 2147483647, 0, 0, b'1', b'1', -3.4e38, 1e308, "
        "-99999999999999.9999, 99999999.9999, '9999-12-31', '838:59:59', '9999-12-31 23:59:59', "
        "'2024-01-02 03:04:05.678', '2038-01-19 03:14:07', 2155, 'g', 'O''Brien', NULL, NULL, NULL, "
        "NULL, NULL), "
        "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, DEFAULT, NULL, NULL, NULL, NULL, NULL)"),
    QStringLiteral("CREATE TABLE plain (code VARCHAR(12) NOT NULL PRIMARY KEY, note VARCHAR(50))"),
    QStringLiteral("INSERT INTO plain VALUES ('001', 'Ленина'), ('002', NULL)"),
    QStringLiteral("CREATE PROCEDURE two_sets() BEGIN SELECT id, name FROM kinds ORDER BY id LIMIT 2; "
                   "SELECT COUNT(*) AS n FROM kinds; END"),
    QStringLiteral("CREATE PROCEDURE add_plain(c VARCHAR(12)) INSERT INTO plain VALUES (c, 'by procedure')"),
};

// Reads on the shared database, for every precision policy, read forward only and scrolled.
const char* const Reads[][2] = {
    {"every column kind", "SELECT * FROM kinds ORDER BY id"},
    {"expressions",
     "SELECT 1 AS one, -1, 1.5, 1e300, -2.5e-300, 12345678901234567890123, CAST(-5 AS SIGNED), "
     "CAST(5 AS UNSIGNED), 18446744073709551615, 'текст', _utf8mb4 X'F09F9880', X'00FF27', NULL, "
     "CAST(NULL AS DATE), CAST(NULL AS SIGNED), TIME('838:59:59'), DATE('2024-02-29'), "
     "TIMESTAMP('2024-01-02 03:04:05.678'), 1 = 1, b'1011', CAST(3 AS DECIMAL(10,2)), 7 DIV 2, 7 / 2"},
    {"aggregates",
     "SELECT COUNT(*), SUM(money), AVG(i), MIN(day), MAX(stamp), SUM(f), GROUP_CONCAT(name ORDER BY id), "
     "MAX(tu), MIN(bits) FROM kinds"},
    {"no rows", "SELECT id, name, stamp FROM kinds WHERE id < 0"},
    {"join and aliases",
     "SELECT k.id AS `Код`, p.code, p.note, COALESCE(p.note, k.name) FROM kinds AS k LEFT JOIN plain p "
     "ON p.code = LPAD(k.id, 3, '0') ORDER BY k.id"},
    {"session character set",
     "SELECT @@character_set_client, @@character_set_connection, @@character_set_results, "
     "@@collation_connection, DATABASE() IS NOT NULL"},
    {"show", "SHOW COLUMNS FROM kinds"},
    {"procedure with two result sets", "CALL two_sets()"},
    {"portal rows", "SELECT * FROM Buildings ORDER BY HOUSEGUID LIMIT 50"},
    {"portal aggregates",
     "SELECT org_UO_inn, COUNT(*), SUM(total_area), MAX(commission_date), "
     "AVG(build_year), SUM(has_gas) FROM Buildings GROUP BY org_UO_inn ORDER BY org_UO_inn"},
};

// Numbers are compared under each of Qt's four precision policies. With ten reads and two ways of
// reading, reads gets 10 × 4 × 2 = 80 rows.
const QSql::NumericalPrecisionPolicy Policies[] = {QSql::LowPrecisionInt32, QSql::LowPrecisionInt64,
                                                   QSql::LowPrecisionDouble, QSql::HighPrecision};

// The connection's counter of each kind of command the server has run.
int sessionCounter(const Connection& c, const QString& name) {
    // Uses a query of its own. SHOW SESSION STATUS yields the name and the value, so the value is
    // column 1. A failed query or an unknown name gives -1, which fails both the > 0 and the == 0
    // checks.
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(name)) || !q.next())
        return -1;
    return q.value(1).toInt();
}

} // namespace

class TestMariaDbDriver : public QObject {
    Q_OBJECT
private:
    // shared holds the demo content that both drivers read. writeQt and writeOurs start with the
    // schema only, and each receives the writes of one driver.
    std::unique_ptr<TestDb> shared, writeQt, writeOurs;
    // Connections kept for the whole run: two on shared, and one writer per write database. Tests
    // that need their own options or a session to kill open a Connection of their own.
    std::unique_ptr<Connection> readQt, readOurs, qtWriter, ourWriter;

    const Connection& reader(Driver d) const { return d == Driver::Qt ? *readQt : *readOurs; }

private slots:
    // Runs once before the first test and its data function, and its order matters. The time zone
    // is set before any date is read, and privileges are granted before connecting. Setup runs on
    // shared only once, through Qt's driver, since both readers see the same database.
    void initTestCase() {
        // Local time away from UTC, so that a date and time read as UTC shows.
        qputenv("TZ", "<+05>-5");
        // tzset() makes the C library pick up the changed TZ. The check confirms that Qt now sees
        // local time 5 hours east of UTC, 18000 seconds.
        tzset();
        QCOMPARE(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).offsetFromUtc(), 5 * 3600);

        shared = std::make_unique<TestDb>(TestDb::Content::Demo, TestDb::Access::PlainConnection);
        writeQt = std::make_unique<TestDb>(TestDb::Content::SchemaOnly, TestDb::Access::PlainConnection);
        writeOurs = std::make_unique<TestDb>(TestDb::Content::SchemaOnly, TestDb::Access::PlainConnection);
        // The driver is tested on statements of every kind, scratch tables and procedures included.
        for (TestDb* d : {shared.get(), writeQt.get(), writeOurs.get()})
            d->grantProgram(QStringLiteral("ALL PRIVILEGES"), QStringLiteral("*"));
        readQt = std::make_unique<Connection>(Driver::Qt, shared->params());
        readOurs = std::make_unique<Connection>(Driver::Ours, shared->params());
        qtWriter = std::make_unique<Connection>(Driver::Qt, writeQt->params());
        ourWriter = std::make_unique<Connection>(Driver::Ours, writeOurs->params());
        for (const Connection* c : {readQt.get(), readOurs.get(), qtWriter.get(), ourWriter.get()})
            QVERIFY2(c->db().isOpen(), qPrintable(c->db().lastError().text()));
        QVERIFY(execAll(*readQt, Setup));
        // The write databases are set up by the driver under test each.
        QVERIFY(execAll(*qtWriter, Setup));
        QVERIFY(execAll(*ourWriter, Setup));
    }
    // The connections go first, while the databases they were opened on still exist, then the
    // databases.
    void cleanupTestCase() {
        readQt.reset();
        readOurs.reset();
        qtWriter.reset();
        ourWriter.reset();
        shared.reset();
        writeQt.reset();
        writeOurs.reset();
    }

    void reads_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("forwardOnly");
        // Rows are named after the read, the policy number and the way of reading; the policy
        // travels as an int and is cast back in reads. The two portal reads use the Buildings
        // table, which comes with the shared database's content rather than from Setup.
        for (const auto& [name, sql] : Reads) {
            for (QSql::NumericalPrecisionPolicy policy : Policies) {
                for (bool forwardOnly : {true, false}) {
                    QTest::addRow("%s, policy %d, %s", name, int(policy),
                                  forwardOnly ? "forward" : "scrolled")
                        << QString::fromUtf8(sql) << int(policy) << forwardOnly;
                }
            }
        }
    }
    void reads() {
        QFETCH(QString, sql);
        QFETCH(int, policy);
        QFETCH(bool, forwardOnly);
        const auto p = QSql::NumericalPrecisionPolicy(policy);
        // Qt's driver gives the expected transcript, and ours must reproduce it line for line.
        const QStringList expected = transcript(*readQt, sql, p, forwardOnly);
        // Without this guard, a statement both drivers refuse would pass as equal. The message
        // shows Qt's error, the transcript's second line.
        QVERIFY2(expected.first() == QStringLiteral("exec 1"), qPrintable(expected.value(1)));
        QCOMPARE(transcript(*readOurs, sql, p, forwardOnly), expected);
    }

    // Every table of the portal's demo database as the program reads it.
    void portalTables_data() {
        QTest::addColumn<QString>("table");
        // Runs in the data function, so it relies on initTestCase having opened readQt. It makes
        // one row per base table of the shared database, named after the table, kinds and plain
        // included.
        QSqlQuery q(readQt->db());
        QVERIFY(q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                      "DATABASE() AND table_type = 'BASE TABLE' ORDER BY table_name")));
        while (q.next())
            QTest::newRow(qPrintable(q.value(0).toString())) << q.value(0).toString();
    }
    void portalTables() {
        QFETCH(QString, table);
        // The table name is quoted with backquotes, and LIMIT 100 keeps each transcript bounded.
        // Only forward reading under two policies is compared here.
        const QString sql = QStringLiteral("SELECT * FROM `%1` LIMIT 100").arg(table);
        for (QSql::NumericalPrecisionPolicy policy : {QSql::LowPrecisionDouble, QSql::HighPrecision})
            QCOMPARE(transcript(*readOurs, sql, policy, true), transcript(*readQt, sql, policy, true));
    }

    // Statements that change data or fail, in this order on each side's own database.
    void writes_data() {
        // The rows run in this order on each side's write database, and each sees what the ones
        // before left. The first insert gives kinds a fifth row, the insert from a select then
        // copies all five (ten in all), delete removes the '007' inserted before it, and the
        // duplicate key hits id 1 from Setup.
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert with a generated key")
            << "INSERT INTO kinds (name, money, day) VALUES ('новая', 10.5, '2024-03-01')";
        QTest::newRow("insert of several rows")
            << "INSERT INTO kinds (name) SELECT CONCAT(name, '+') FROM kinds";
        QTest::newRow("insert without a generated key") << "INSERT INTO plain VALUES ('007', 'x')";
        // No value changes, yet with CLIENT_FOUND_ROWS from ProgramOptions the matched row still
        // counts as affected.
        QTest::newRow("update of a row already so") << "UPDATE kinds SET name = name WHERE id = 1";
        QTest::newRow("update of several rows")
            << "UPDATE kinds SET money = money + 1 WHERE money IS NOT NULL";
        QTest::newRow("update of no row") << "UPDATE kinds SET name = 'x' WHERE id < 0";
        QTest::newRow("delete") << "DELETE FROM plain WHERE code = '007'";
        QTest::newRow("duplicate key") << "INSERT INTO kinds (id, name) VALUES (1, 'dup')";
        QTest::newRow("syntax error") << "SELEC 1";
        QTest::newRow("unknown column") << "SELECT nosuch FROM kinds";
        QTest::newRow("unknown table") << "SELECT * FROM nosuch";
        // The key has 13 characters against VARCHAR(12); whatever the server's mode makes of that,
        // both sides must agree.
        QTest::newRow("value too long") << "INSERT INTO plain VALUES ('1234567890123', 'x')";
        QTest::newRow("null into not null") << "INSERT INTO kinds (name) VALUES (NULL)";
        QTest::newRow("procedure that writes") << "CALL add_plain('42')";
        QTest::newRow("session variable") << "SET @v = 5";
        // Reads back state of the same session: the generated key of an earlier insert, and @v set
        // just before. This holds because each writer keeps one connection for all rows.
        QTest::newRow("generated key of the session") << "SELECT LAST_INSERT_ID(), @v";
        QTest::newRow("transaction opened as text") << "START TRANSACTION";
        QTest::newRow("insert in the transaction") << "INSERT INTO plain VALUES ('t0', 'x')";
        // Undoes the insert of 't0' made inside the transaction.
        QTest::newRow("rollback as text") << "ROLLBACK";
        // Texts with more than one statement. Ours reports no support for multiple result sets
        // (see features), yet success, errors and row counts must still match Qt's.
        QTest::newRow("two statements in one text")
            << "INSERT INTO plain VALUES ('m1', 'x'); DELETE FROM plain WHERE code = '002'";
        QTest::newRow("two statements, the second refused")
            << "INSERT INTO plain VALUES ('m2', 'x'); INSERT INTO plain VALUES ('m2', 'x')";
        QTest::newRow("a query and a statement") << "SELECT code FROM plain ORDER BY code; DELETE FROM plain";
        // The final contents of both tables show whether every earlier write had the same effect
        // on each side.
        QTest::newRow("rows afterwards") << "SELECT * FROM kinds ORDER BY id";
        QTest::newRow("other rows afterwards") << "SELECT * FROM plain ORDER BY code";
    }
    // The two transcripts run on different databases, so the order in which the arguments are
    // evaluated does not matter.
    void writes() {
        QFETCH(QString, sql);
        QCOMPARE(transcript(*ourWriter, sql, QSql::LowPrecisionDouble, true),
                 transcript(*qtWriter, sql, QSql::LowPrecisionDouble, true));
    }

    // Each side runs the same sequence on its own writer: a transaction rolled back, one
    // committed, then a read of the codes starting with t. The results of transaction(),
    // rollback() and commit() are compared along with the transcripts.
    void transactionsThroughTheDriver() {
        QStringList sides[2];
        for (Driver d : {Driver::Qt, Driver::Ours}) {
            const Connection& c = d == Driver::Qt ? *qtWriter : *ourWriter;
            QStringList& t = sides[int(d)];
            QSqlDatabase db = c.db();
            t << QStringLiteral("feature %1").arg(db.driver()->hasFeature(QSqlDriver::Transactions));
            t << QStringLiteral("begin %1").arg(db.transaction());
            t << transcript(c, "INSERT INTO plain VALUES ('t1', 'x')", QSql::LowPrecisionDouble, true);
            t << QStringLiteral("rollback %1").arg(db.rollback());
            t << QStringLiteral("begin %1").arg(db.transaction());
            t << transcript(c, "INSERT INTO plain VALUES ('t2', 'x')", QSql::LowPrecisionDouble, true);
            t << QStringLiteral("commit %1").arg(db.commit());
            t << transcript(c, "SELECT code FROM plain WHERE code LIKE 't%' ORDER BY code",
                            QSql::LowPrecisionDouble, true);
        }
        // On Qt's side t2 must be the first such code, at position 0, so t1 and the earlier 't0'
        // were both rolled back. Otherwise equal transcripts could hide a transaction that did
        // nothing.
        QVERIFY(sides[0].contains(QStringLiteral("at 0: QString t2")));
        QCOMPARE(sides[int(Driver::Ours)], sides[int(Driver::Qt)]);
    }

    // A session the server killed: the next statements fail with the client's error numbers.
    void killedSession() {
        QStringList sides[2];
        for (Driver d : {Driver::Qt, Driver::Ours}) {
            // A fresh connection per side, so killing it leaves the long-lived readers intact.
            Connection c(d, shared->params());
            QSqlQuery id(c.db());
            QVERIFY(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
            // The kill is sent through TestDb::adminExec, not through the connection being killed.
            TestDb::adminExec(QStringLiteral("KILL CONNECTION %1").arg(id.value(0).toLongLong()));
            // Two attempts: the first meets the dropped connection, and the second shows the state
            // the driver is left in. isOpen() afterwards is compared as well.
            for (int attempt = 0; attempt < 2; ++attempt)
                sides[int(d)] << transcript(c, QStringLiteral("SELECT 1"), QSql::LowPrecisionDouble, true);
            sides[int(d)] << QStringLiteral("open %1").arg(c.db().isOpen());
        }
        // Ensures that no line on Qt's side reads "exec 1", so the comparison is between failures
        // and not successes.
        QVERIFY(!sides[int(Driver::Qt)].contains(QStringLiteral("exec 1")));
        QCOMPARE(sides[int(Driver::Ours)], sides[int(Driver::Qt)]);
    }

    void openErrors_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("closedPort");
        // Each row changes one thing; the other fields of the shared database's parameters stay as
        // they are.
        const ConnectionParams p = shared->params();
        QTest::newRow("wrong password") << p.user << p.password + "x" << p.database << false;
        QTest::newRow("unknown user") << "nosuchuser" << p.password << p.database << false;
        QTest::newRow("unknown database") << p.user << p.password << "ostrel_t_nosuch" << false;
        QTest::newRow("database without access") << p.user << p.password << "mysql" << false;
        QTest::newRow("nobody listening") << p.user << p.password << p.database << true;
    }
    void openErrors() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, closedPort);
        ConnectionParams p = shared->params();
        p.user = user;
        p.password = password;
        p.database = database;
        // The probe takes a free local port and closes it again when it goes out of scope at the
        // end of this block. The connection below therefore meets a port nobody listens on.
        if (closedPort) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            p.port = probe.serverPort();
        }
        QStringList sides[2];
        for (Driver d : {Driver::Qt, Driver::Ours}) {
            // The constructor tries to open, and the failure is read from the QSqlDatabase
            // afterwards.
            Connection c(d, p);
            QSqlDatabase db = c.db();
            sides[int(d)] << QStringLiteral("open %1 open error %2").arg(db.isOpen()).arg(db.isOpenError())
                          << describe(db.lastError());
        }
        // Qt's driver must fail to open in every row, so matching results mean matching errors.
        QVERIFY(sides[0].first().startsWith(QStringLiteral("open 0")));
        QCOMPARE(sides[int(Driver::Ours)], sides[int(Driver::Qt)]);
    }

    // The connect options take effect as with Qt's driver.
    void connectOptions_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("sql");
        // Touches ids 1 and 2 without changing them: 0 rows changed but 2 matched. Without
        // CLIENT_FOUND_ROWS the affected count is 0, and with it 2.
        const QString unchanged = QStringLiteral("UPDATE kinds SET name = name WHERE id <= 2");
        QTest::newRow("no flag") << "" << unchanged;
        QTest::newRow("found rows") << "CLIENT_FOUND_ROWS" << unchanged;
        // The same flag written with spaces, a trailing semicolon, =1 or =TRUE, and next to
        // another option.
        QTest::newRow("found rows = 1") << " CLIENT_FOUND_ROWS=1 ;" << unchanged;
        QTest::newRow("found rows = TRUE with a timeout")
            << "MYSQL_OPT_CONNECT_TIMEOUT=5;CLIENT_FOUND_ROWS=TRUE" << unchanged;
        // COUNT with a space before the parenthesis parses as a function call only when
        // IGNORE_SPACE is on; otherwise the server rejects it.
        QTest::newRow("without ignore space") << ""
                                              << "SELECT COUNT (*) FROM kinds";
        QTest::newRow("ignore space") << "CLIENT_IGNORE_SPACE"
                                      << "SELECT COUNT (*) FROM kinds";
        // A one-second read timeout against a four-second sleep makes the read time out.
        QTest::newRow("read timeout") << "MYSQL_OPT_READ_TIMEOUT=1"
                                      << "SELECT SLEEP(4)";
        QTest::newRow("write timeout") << "MYSQL_OPT_WRITE_TIMEOUT=1"
                                       << "SELECT 1";
    }
    void connectOptions() {
        QFETCH(QString, options);
        QFETCH(QString, sql);
        QStringList sides[2];
        for (Driver d : {Driver::Qt, Driver::Ours}) {
            // Each row opens its own connection with the row's options instead of ProgramOptions.
            Connection c(d, shared->params(), options);
            QVERIFY(c.db().isOpen());
            sides[int(d)] = transcript(c, sql, QSql::LowPrecisionDouble, true);
        }
        QCOMPARE(sides[int(Driver::Ours)], sides[int(Driver::Qt)]);
    }

    // Opening sends the login and nothing else: no SET NAMES, no change of database, no prepared probe.
    void openSendsOnlyTheLogin_data() {
        // Server counters of the session: SET statements, changes of the default database and
        // statement prepares.
        QTest::addColumn<QString>("counter");
        QTest::newRow("SET statements") << "Com_set_option";
        QTest::newRow("database changes") << "Com_change_db";
        QTest::newRow("prepared statements") << "Com_stmt_prepare";
    }
    void openSendsOnlyTheLogin() {
        QFETCH(QString, counter);
        // Both connections are fresh, so the counters hold only what opening sent;
        // sessionCounter's own SHOW adds to none of these three.
        Connection qt(Driver::Qt, shared->params());
        Connection ours(Driver::Ours, shared->params());
        // Qt's driver sends each of them: the counters count what they should.
        QVERIFY(sessionCounter(qt, counter) > 0);
        QCOMPARE(sessionCounter(ours, counter), 0);
    }

    void features_data() {
        QTest::addColumn<int>("feature");
        QTest::addColumn<bool>("likeQt");
        // Rows marked true must match what Qt's driver reports. The three marked false must be off
        // for ours, whatever Qt's driver says.
        QTest::newRow("transactions") << int(QSqlDriver::Transactions) << true;
        QTest::newRow("query size") << int(QSqlDriver::QuerySize) << true;
        QTest::newRow("blob") << int(QSqlDriver::BLOB) << true;
        QTest::newRow("unicode") << int(QSqlDriver::Unicode) << true;
        QTest::newRow("last insert id") << int(QSqlDriver::LastInsertId) << true;
        QTest::newRow("low precision numbers") << int(QSqlDriver::LowPrecisionNumbers) << true;
        QTest::newRow("batch operations") << int(QSqlDriver::BatchOperations) << true;
        QTest::newRow("named placeholders") << int(QSqlDriver::NamedPlaceholders) << true;
        // Never prepared on the server, one result set per statement.
        QTest::newRow("prepared queries") << int(QSqlDriver::PreparedQueries) << false;
        QTest::newRow("positional placeholders") << int(QSqlDriver::PositionalPlaceholders) << false;
        QTest::newRow("multiple result sets") << int(QSqlDriver::MultipleResultSets) << false;
    }
    void features() {
        QFETCH(int, feature);
        QFETCH(bool, likeQt);
        const auto f = QSqlDriver::DriverFeature(feature);
        const bool ours = readOurs->db().driver()->hasFeature(f);
        if (likeQt)
            QCOMPARE(ours, readQt->db().driver()->hasFeature(f));
        else
            QVERIFY(!ours);
    }

    // Literals as QSqlTableModel writes them. (Bound values, which our driver also writes as literals,
    // are compared by what is stored: see boundValues.)
    void formatValue_data() {
        // Each value goes through formatValue of both drivers, with and without trimming;
        // precision is -1 for all but the double, which gets 3.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("precision");
        QTest::newRow("text with quote and backslash") << QVariant(QStringLiteral("O'Brien \\ end")) << -1;
        QTest::newRow("cyrillic text") << QVariant(QStringLiteral("Дом №5")) << -1;
        QTest::newRow("empty text") << QVariant(QString("")) << -1;
        QTest::newRow("null text") << QVariant(QString()) << -1;
        QTest::newRow("null of no type") << QVariant() << -1;
        QTest::newRow("int") << QVariant(-42) << -1;
        QTest::newRow("long long") << QVariant(Q_INT64_C(9000000000)) << -1;
        QTest::newRow("double, precision 3") << QVariant(2.0 / 3) << 3;
        QTest::newRow("bool") << QVariant(true) << -1;
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << -1;
        QTest::newRow("time") << QVariant(QTime(13, 14, 15)) << -1;
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 160))) << -1;
    }
    void formatValue() {
        QFETCH(QVariant, value);
        QFETCH(int, precision);
        // The field takes the value's type, so an untyped QVariant yields a field of invalid type;
        // setValue then holds the value, null ones included.
        QSqlField field(QStringLiteral("f"), value.metaType());
        field.setValue(value);
        field.setPrecision(precision);
        for (bool trim : {false, true}) {
            QCOMPARE(readOurs->db().driver()->formatValue(field, trim),
                     readQt->db().driver()->formatValue(field, trim));
        }
    }

    void identifiers_data() {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("plain") << "Buildings";
        QTest::newRow("qualified") << "ostrel.Buildings";
        QTest::newRow("escaped") << "`Buildings`";
        QTest::newRow("half escaped") << "`Buildings";
        QTest::newRow("empty") << "";
        QTest::newRow("two backquotes") << "``";
    }
    // Escaping and the escaped check are compared for table and field names alike. The edge cases
    // are half-quoted, empty and bare-quote identifiers.
    void identifiers() {
        QFETCH(QString, identifier);
        const QSqlDriver* ours = readOurs->db().driver();
        const QSqlDriver* qt = readQt->db().driver();
        for (auto type : {QSqlDriver::TableName, QSqlDriver::FieldName}) {
            QCOMPARE(ours->escapeIdentifier(identifier, type), qt->escapeIdentifier(identifier, type));
            QCOMPARE(ours->isIdentifierEscaped(identifier, type), qt->isIdentifierEscaped(identifier, type));
        }
    }

    // Bound values: Qt's driver sends them apart from the statement (prepared on the server), ours puts
    // them into the text as literals (formatValue). Whatever they hold, the same is stored, also in a
    // session where a backslash is an ordinary character.
    void boundValues_data() {
        QTest::addColumn<QString>("sqlMode");
        QTest::newRow("default session") << "";
        QTest::newRow("no backslash escapes") << "NO_BACKSLASH_ESCAPES";
    }
    void boundValues() {
        QFETCH(QString, sqlMode);
        // Text with a quote, a backslash before a quote, a closing parenthesis, a second statement
        // and a comment marker, plus four-byte UTF-8 and Cyrillic. A literal that splits wrongly
        // would store something else.
        const QString text = QStringLiteral("O'Brien \\' ); DELETE FROM plain; -- \\ 😀 Дом");
        // One value per column of bound, in column order; the last two are a null QString and an
        // untyped null. The explicit length of 7 keeps the leading zero byte and the bytes after
        // it in the array.
        const QVariantList values{1,
                                  text,
                                  QByteArray("\0\\'\"\x1a\xff\xd0", 7),
                                  QByteArray(""),
                                  -1.0 / 3,
                                  Q_INT64_C(-9000000000),
                                  QDate(2024, 2, 29),
                                  QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)),
                                  QString(),
                                  QVariant()};
        QStringList sides[2];
        for (Driver d : {Driver::Qt, Driver::Ours}) {
            // A connection of its own, so the changed sql_mode and the temporary table last only
            // for this session and vanish when c goes out of scope. Each side writes into its own
            // write database.
            Connection c(d, (d == Driver::Qt ? writeQt : writeOurs)->params());
            QVERIFY(
                execAll(c, {QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, '%1')")
                                .arg(sqlMode),
                            QStringLiteral("CREATE TEMPORARY TABLE bound (id INT PRIMARY KEY, txt TEXT, "
                                           "bin BLOB, empty VARBINARY(4), num DOUBLE, big BIGINT, day DATE, "
                                           "stamp DATETIME, no_text TEXT, nothing INT)")}));
            QSqlQuery insert(c.db());
            QVERIFY(
                insert.prepare(QStringLiteral("INSERT INTO bound VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
            for (const QVariant& v : values)
                insert.addBindValue(v);
            sides[int(d)]
                << QStringLiteral("exec %1 affected %2").arg(insert.exec()).arg(insert.numRowsAffected())
                << describe(insert.lastError());
            // Reading the rows back through the same driver compares what was stored, whichever
            // way each driver sent the values.
            sides[int(d)] << transcript(c, QStringLiteral("SELECT * FROM bound"), QSql::LowPrecisionDouble,
                                        true);
        }
        // Qt's side must store the one row, so the comparison is not between two failures.
        QVERIFY2(sides[int(Driver::Qt)].first() == QStringLiteral("exec 1 affected 1"),
                 qPrintable(sides[int(Driver::Qt)].value(1)));
        QCOMPARE(sides[int(Driver::Ours)], sides[int(Driver::Qt)]);
    }

    // Where the placeholders are and which value each gets: ours reads the text, Qt's driver has the
    // server read it.
    void placeholders_data() {
        // byName picks bindValue with name and value pairs; otherwise addBindValue binds in order.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("byName");
        // Bound in order, or by name as name and value pairs.
        QTest::addColumn<QVariantList>("values");
        const QString two = QStringLiteral("INSERT INTO ph (a, b) VALUES (?, ?)");
        const QString named = QStringLiteral("INSERT INTO ph (a, b) VALUES (:first, :second)");
        QTest::newRow("question marks") << two << false << QVariantList{"x", 2};
        QTest::newRow("names bound in order") << named << false << QVariantList{"x", "y"};
        // Bound in the opposite order to where the names appear in the text.
        QTest::newRow("names bound by name") << named << true << QVariantList{":second", "y", ":first", "x"};
        QTest::newRow("a name twice")
            << "INSERT INTO ph (a, b) VALUES (:v, :v)" << true << QVariantList{":v", "x"};
        // :second is given no value.
        QTest::newRow("a name not bound") << named << true << QVariantList{":first", "x"};
        // Only the last ? is a placeholder; the others sit in a string, a block comment and a line
        // comment.
        QTest::newRow("marks in quotes and comments")
            << "INSERT INTO ph (a, b) VALUES ('? and :no', /* ? */ ?) -- ?" << false << QVariantList{"x"};
        // In the default mode a backslash-escaped quote keeps the string open, so the ? inside it
        // is text.
        QTest::newRow("an escaped quote before a mark")
            << "INSERT INTO ph (a, b) VALUES ('it\\'s ?', ?)" << false << QVariantList{"x"};
        QTest::newRow("a doubled quote before a mark")
            << "INSERT INTO ph (a, b) VALUES ('it''s ?', ?)" << false << QVariantList{"x"};
        QTest::newRow("too few values") << two << false << QVariantList{"x"};
        QTest::newRow("too many values") << two << false << QVariantList{"x", "y", "z"};
        // A bound value with no placeholder to take it.
        QTest::newRow("a value and no placeholder")
            << "INSERT INTO ph (a) VALUES ('x')" << false << QVariantList{"y"};
    }
    void placeholders() {
        QFETCH(QString, sql);
        QFETCH(bool, byName);
        QFETCH(QVariantList, values);
        QStringList sides[2];
        for (Driver d : {Driver::Qt, Driver::Ours}) {
            Connection c(d, (d == Driver::Qt ? writeQt : writeOurs)->params());
            QVERIFY(
                execAll(c, {QStringLiteral("CREATE TEMPORARY TABLE ph (id INT AUTO_INCREMENT PRIMARY KEY, "
                                           "a TEXT, b TEXT)")}));
            QSqlQuery insert(c.db());
            QVERIFY(insert.prepare(sql));
            for (qsizetype i = 0; i < values.size(); ++i) {
                // In the by-name branch, the comma expression's ++i steps over the value just
                // bound, and the loop's ++i moves on to the next name, so {":second", "y",
                // ":first", "x"} makes two bindValue calls.
                if (byName)
                    insert.bindValue(values.at(i).toString(), values.at(i + 1)), ++i;
                else
                    insert.addBindValue(values.at(i));
            }
            sides[int(d)]
                << QStringLiteral("exec %1 affected %2").arg(insert.exec()).arg(insert.numRowsAffected())
                << describe(insert.lastError());
            // ph is temporary to this connection, so each row starts from an empty table with ids
            // counting from 1.
            sides[int(d)] << transcript(c, QStringLiteral("SELECT * FROM ph"), QSql::LowPrecisionDouble,
                                        true);
        }
        QCOMPARE(sides[int(Driver::Ours)], sides[int(Driver::Qt)]);
    }
};

// GUILESS creates a QCoreApplication, without a GUI, before the tests run.
QTEST_GUILESS_MAIN(TestMariaDbDriver)
#include "TestMariaDbDriver.moc"
