/*
 * Gives one test its own MariaDB database filled with the demo data, and drops it again when the
 * object dies. The constructor runs the portal's load script under a random name, then opens a
 * QMYSQL connection to it. isReady() is true only when both steps succeed; otherwise error() holds
 * the script output or the driver error. exec() and value() run statements on that connection, and
 * the destructor closes it before dropping the database as root.
 */
#include "ScratchPortalDb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

// The name is the random 32-bit value as 8 zero-padded hex digits, for example 0xbeef gives
// "ostrel_t_0000beef". The connection name is derived from it, so each instance has its own entry
// in QSqlDatabase's registry.
ScratchPortalDb::ScratchPortalDb(const LocalPortalEnv& env)
    : m_env(env),
      m_name(QStringLiteral("ostrel_t_%1").arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'))),
      m_connection(QStringLiteral("scratch-") + m_name) {
    QProcess load;
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral("bash"), {QStringLiteral(DOMARIX_SOURCE_DIR "/portal/scripts/load-database.sh"),
                                        m_env.state, m_name, QStringLiteral("demo")});
    // Allows the load script up to five minutes. A timeout, crash or non-zero exit leaves m_ready
    // false and skips the connection.
    if (!load.waitForFinished(300000) || load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0) {
        m_error = QStringLiteral("loading %1 failed: %2").arg(m_name, QString::fromUtf8(load.readAll()));
        return;
    }
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connection);
    d.setHostName(m_env.dbHost);
    d.setPort(m_env.dbPort);
    d.setUserName(m_env.dbUser);
    d.setPassword(m_env.dbPass);
    d.setDatabaseName(m_name);
    if (!d.open()) {
        m_error = d.lastError().text();
        return;
    }
    m_ready = true;
}

ScratchPortalDb::~ScratchPortalDb() {
    // The connection exists only if loading succeeded. It is closed and unregistered before the
    // drop.
    if (QSqlDatabase::contains(m_connection)) {
        db().close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    // The drop runs even after a failed load, and IF EXISTS makes it harmless when the database
    // was never created.
    QProcess drop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The root password goes through the environment rather than the command line.
    environment.insert(QStringLiteral("MYSQL_PWD"), m_env.adminPass);
    drop.setProcessEnvironment(environment);
    drop.start(QStringLiteral("mariadb"),
               {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_env.dbSocket,
                QStringLiteral("-uroot"), QStringLiteral("-e"),
                QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name)});
    drop.waitForFinished(60000);
}

QSqlDatabase ScratchPortalDb::db() const {
    // false returns the registered connection without trying to reopen it.
    return QSqlDatabase::database(m_connection, false);
}

bool ScratchPortalDb::exec(const QString& sql) {
    QSqlQuery q(db());
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

QVariant ScratchPortalDb::value(const QString& sql) {
    QSqlQuery q(db());
    // A query that runs but returns no row also ends here, with whatever lastError() then holds.
    if (!q.exec(sql) || !q.next()) {
        m_error = q.lastError().text();
        return {};
    }
    return q.value(0);
}
