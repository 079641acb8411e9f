#include "TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

QString testEnv(const char* name) {
    const QByteArray value = qgetenv(name);
    if (value.isEmpty()) {
        std::fprintf(stderr, "Environment variable %s is not set: run the tests through ./test\n", name);
        std::abort();
    }
    return QString::fromLocal8Bit(value);
}

namespace {

void runOrAbort(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program), p.readAllStandardError().constData());
        std::abort();
    }
}

} // namespace

TestDb::TestDb(Content content, Access access)
    : m_name(QStringLiteral("ostrel_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16)) {
    QStringList args{QStringLiteral(DOMARIX_SOURCE_DIR "/portal/scripts/load-database.sh"),
                     testEnv("DOMARIX_STATE"), m_name};
    if (content == Content::Demo)
        args << QStringLiteral("demo");
    runOrAbort(QStringLiteral("bash"), args);
    if (access == Access::DataModule) {
        m_dm = std::make_unique<TDM>();
        m_dm->open(params());
        return;
    }
    m_plainConnection = QStringLiteral("testdb-") + m_name;
    const ConnectionParams p = params();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_plainConnection);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(p.database);
    if (!db.open())
        m_error = db.lastError().text();
}

TestDb::~TestDb() {
    m_dm.reset();
    if (!m_plainConnection.isEmpty()) {
        connection().close();
        QSqlDatabase::removeDatabase(m_plainConnection);
    }
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
}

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

bool TestDb::exec(const QString& sql) {
    QSqlQuery q(connection());
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

QVariant TestDb::value(const QString& sql) {
    QSqlQuery q(connection());
    if (!q.exec(sql) || !q.next()) {
        m_error = q.lastError().text();
        return {};
    }
    return q.value(0);
}

void TestDb::adminExec(const QString& sql) {
    runOrAbort(QStringLiteral("mariadb"),
               {QStringLiteral("--defaults-file=") + testEnv("DOMARIX_STATE") + QStringLiteral("/admin.cnf"),
                QStringLiteral("-e"), sql});
}

QStringList RowTexts(QSqlQuery q) {
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

QString FirstRowText(QSqlQuery q) {
    const QStringList rows = RowTexts(std::move(q));
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
}
