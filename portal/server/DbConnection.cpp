#include "DbConnection.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {
QAtomicInteger<quint64> connectionCounter;
}

DbConnection::DbConnection(const PortalConfig& config)
    : m_name(QStringLiteral("portal-request-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    db.setHostName(config.dbHost);
    db.setPort(config.dbPort);
    const bool ownAccount = !config.serverDbUser.isEmpty();
    db.setUserName(ownAccount ? config.serverDbUser : config.dbUser);
    db.setPassword(ownAccount ? config.serverDbPass : config.dbPass);
    db.setDatabaseName(config.dbName);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=30"));
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

DbConnection::~DbConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DbConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}
