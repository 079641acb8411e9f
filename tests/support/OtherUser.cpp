/*
 * Opens a separate named connection to the test database with the program's account and runs
 * statements on it, keeping the last error and affected row count. The destructor closes that
 * connection and removes it from Qt's registry.
 */
#include "OtherUser.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

OtherUser::OtherUser(const TestDb& db)
    : m_connection(QStringLiteral("other-user-") + QUuid::createUuid().toString(QUuid::Id128)) {
    if (!db.openProgramConnection(m_connection, &m_error))
        return;
    exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
}

OtherUser::~OtherUser() {
    {
        QSqlDatabase c = QSqlDatabase::database(m_connection, false);
        c.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString OtherUser::value(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        return QStringLiteral("<error>");
    }
    return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
}

bool OtherUser::exec(const QString& sql) {
    QSqlDatabase c = QSqlDatabase::database(m_connection, false);
    if (!c.isOpen()) {
        // Keeps the constructor's open-failure message rather than replacing it.
        if (m_error.isEmpty())
            m_error = QStringLiteral("no connection");
        return false;
    }
    QSqlQuery q(c);
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        m_rows = 0;
        return false;
    }
    m_error.clear();
    m_rows = q.numRowsAffected();
    return true;
}
