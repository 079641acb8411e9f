/*
 * Creates a uniquely named portal database for each test by running the portal's shell scripts. It
 * then opens the database either through a data module or through a named Qt connection with the
 * program's account, and on destruction drops it together with its grants. Fixture statements run
 * on a second, lazily opened root connection, or through the mariadb client for statements outside
 * any connection. Connection values come from environment variables. A missing variable or a
 * failed setup command aborts the whole run instead of failing a single test.
 */
#include "TestDb.h"
#include "MariaDbDriver.h"
#include "UnixProgram.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

// An empty variable counts as unset.
QString testEnv(const char* name) {
    const QByteArray value = qgetenv(name);
    if (value.isEmpty()) {
        std::fprintf(stderr, "Environment variable %s is not set: run the tests through ./test\n", name);
        std::abort();
    }
    return QString::fromLocal8Bit(value);
}

namespace {

// Each setup command gets two minutes. A non-zero exit or a timeout prints the command's standard
// error and aborts.
void runOrAbort(const QString& program, const QStringList& args) {
    const UnixProgramRun run = RunUnixProgram(program, args, 120000);
    if (!run.finished || run.exitCode != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program), run.errors.constData());
        std::abort();
    }
}

} // namespace

// The name is "ostrel_t_" plus the first 16 of the 32 hex digits of a random UUID, so each TestDb
// gets its own database.
TestDb::TestDb(Content content, Access access)
    : m_name(QStringLiteral("ostrel_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16)) {
    QStringList args{QStringLiteral(DOMARIX_SOURCE_DIR "/portal/scripts/load-database.sh"),
                     testEnv("DOMARIX_STATE"), m_name};
    if (content == Content::Demo)
        args << QStringLiteral("demo");
    // The database is loaded first and the program's account is granted its rights second. Both
    // must succeed before any connection is opened.
    runOrAbort(QStringLiteral("bash"), args);
    runOrAbort(QStringLiteral("bash"),
               {QStringLiteral(DOMARIX_SOURCE_DIR "/portal/scripts/grant-app-account.sh"),
                testEnv("DOMARIX_STATE"), m_name, QStringLiteral("--add")});
    // Only one of m_dm and m_plainConnection is set, and connection() uses whichever exists.
    if (access == Access::DataModule) {
        m_dm = std::make_unique<TDM>();
        m_dm->open(params());
        return;
    }
    m_plainConnection = QStringLiteral("testdb-") + m_name;
    // A failed open does not abort: the reason is kept in m_error, and isOpen() reports false.
    openProgramConnection(m_plainConnection, &m_error);
}

bool TestDb::openProgramConnection(const QString& connectionName, QString* error) const {
    const ConnectionParams p = params();
    QSqlDatabase db = QSqlDatabase::addDatabase(new MariaDbDriver, connectionName);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(p.database);
    if (db.open())
        return true;
    if (error)
        *error = db.lastError().text();
    return false;
}

TestDb::~TestDb() {
    // The data module goes first, then the named connections are closed and removed, so no Qt
    // connection still points at the database when it is dropped.
    m_dm.reset();
    for (const QString& name : {m_plainConnection, m_adminConnection}) {
        if (name.isEmpty())
            continue;
        // Passing false fetches the connection without opening it again.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // A dropped database keeps the rights granted on it: they go with it.
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`;\n"
                             "DELETE FROM mysql.db WHERE Db = '%1';\n"
                             "DELETE FROM mysql.tables_priv WHERE Db = '%1';\n"
                             "DELETE FROM mysql.columns_priv WHERE Db = '%1';\n"
                             "DELETE FROM mysql.procs_priv WHERE Db = '%1';\n"
                             "FLUSH PRIVILEGES;")
                  .arg(m_name));
}

// Read from the environment on every call; only the database name is this object's own.
ConnectionParams TestDb::params() const {
    ConnectionParams p;
    p.host = testEnv("DOMARIX_DB_HOST");
    p.port = testEnv("DOMARIX_DB_PORT").toInt();
    p.user = testEnv("DOMARIX_DB_USER");
    p.password = testEnv("DOMARIX_DB_PASS");
    p.database = m_name;
    return p;
}

QSqlDatabase TestDb::connection() const {
    return m_dm ? m_dm->database() : QSqlDatabase::database(m_plainConnection, false);
}

bool TestDb::isOpen() const {
    return connection().isOpen();
}

// Opened on first use and then reused by name, so later calls return the same connection.
QSqlDatabase TestDb::admin() {
    if (!m_adminConnection.isEmpty())
        return QSqlDatabase::database(m_adminConnection);
    m_adminConnection = QStringLiteral("testdb-admin-") + m_name;
    QSqlDatabase db = QSqlDatabase::addDatabase(new MariaDbDriver, m_adminConnection);
    const ConnectionParams p = params();
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(QStringLiteral("root"));
    db.setPassword(testEnv("DOMARIX_DB_ADMIN_PASS"));
    db.setDatabaseName(m_name);
    // No fixture can run without the administrator connection, so a failure aborts.
    if (!db.open()) {
        std::fprintf(stderr, "Administrator connection failed: %s\n", qPrintable(db.lastError().text()));
        std::abort();
    }
    // The same literal rules as the program's connection: doubled quotes, no backslash escapes.
    QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4, SESSION sql_mode = "
                                      "CONCAT_WS(',', @@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES')"));
    return db;
}

bool TestDb::exec(const QString& sql) {
    QSqlQuery q(admin());
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

QVariant TestDb::value(const QString& sql) {
    QSqlQuery q(admin());
    if (!q.exec(sql) || !q.next()) {
        m_error = q.lastError().text();
        return {};
    }
    return q.value(0);
}

// Runs through the mariadb command-line client with the admin options file in DOMARIX_STATE. The
// text can therefore hold several statements and client commands such as DELIMITER. A failure
// aborts.
void TestDb::adminExec(const QString& sql) {
    runOrAbort(QStringLiteral("mariadb"),
               {QStringLiteral("--defaults-file=") + testEnv("DOMARIX_STATE") + QStringLiteral("/admin.cnf"),
                QStringLiteral("-e"), sql});
}

void TestDb::grantProgram(const QString& privileges, const QString& object) {
    // "*" stays bare, giving `db`.*, while any other object is backquoted, giving `db`.`t`.
    const QString target = object == QStringLiteral("*") ? QStringLiteral("*") : u'`' + object + u'`';
    const QString user = testEnv("DOMARIX_DB_USER");
    for (const char* host : {"127.0.0.1", "localhost"})
        adminExec(
            QStringLiteral("GRANT %1 ON `%2`.%3 TO '%4'@'%5'").arg(privileges, m_name, target, user, host));
}

QStringList RowTexts(QSqlQuery q) {
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // Every column is read as text, so NULL becomes empty. For example, the row (1, 'x', NULL)
        // gives "1|x|".
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

QString FirstRowText(QSqlQuery q) {
    const QStringList rows = RowTexts(std::move(q));
    // Only the first row is kept. "<no row>" makes an empty result show plainly in a comparison.
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
}
