#include "DbConnection.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// What is known of a kept connection (the server serves one request at a time).
struct Kept {
    QDeadlineTimer retryAfter{0};
    QString lastError;
};

QHash<QString, Kept>& keptConnections() {
    static QHash<QString, Kept> kept;
    return kept;
}

} // namespace

DbConnection::DbConnection(const PortalConfig& config) {
    const bool ownAccount = !config.serverDbUser.isEmpty();
    const QString user = ownAccount ? config.serverDbUser : config.dbUser;
    m_name =
        QStringLiteral("portal-%1@%2:%3/%4").arg(user, config.dbHost).arg(config.dbPort).arg(config.dbName);
    Kept& kept = keptConnections()[m_name];

    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        db.setHostName(config.dbHost);
        db.setPort(config.dbPort);
        db.setUserName(user);
        db.setPassword(ownAccount ? config.serverDbPass : config.dbPass);
        db.setDatabaseName(config.dbName);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3;MYSQL_OPT_READ_TIMEOUT=30"));
    }
    if (db.isOpen()) {
        // A kept connection may have been dropped by the server meanwhile; a round trip on the
        // loopback is cheap beside a failed request.
        QSqlQuery ping(db);
        if (!ping.exec(QStringLiteral("DO 1")))
            db.close();
    }
    if (!db.isOpen()) {
        if (!kept.retryAfter.hasExpired()) {
            m_error = kept.lastError;
            return;
        }
        if (!db.open()) {
            kept.lastError = db.lastError().text();
            kept.retryAfter.setRemainingTime(RetryAfterFailureMs);
            m_error = kept.lastError;
            return;
        }
    }
    m_open = true;
}

QSqlDatabase DbConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}
