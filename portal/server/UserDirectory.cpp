/*
 * Reads and updates the Users table through a connection made from the configuration. Each method
 * first checks that the connection is open, and any failure leaves its reason in m_error for
 * error().
 */
#include "UserDirectory.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

UserDirectory::Lookup UserDirectory::find(const QString& login, PortalUser* user) {
    if (!m_db.isOpen()) {
        m_error = m_db.error();
        return Lookup::Failed;
    }
    QSqlQuery q(m_db.database());
    q.prepare(QStringLiteral(
        "SELECT user_id, user_login, user_pass_hash, org_inn, is_admin, is_blocked, userf, usern, usero "
        "FROM Users WHERE user_login = ?"));
    q.addBindValue(login);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return Lookup::Failed;
    }
    // Only the first matching row is read; an empty result is NotFound, not an error.
    if (!q.next())
        return Lookup::NotFound;
    user->id = q.value(0).toInt();
    user->login = q.value(1).toString();
    user->passHash = q.value(2).toString();
    user->orgInn = q.value(3).toString();
    // Flags are read as integers, and any nonzero value means true.
    user->isAdmin = q.value(4).toInt() != 0;
    user->isBlocked = q.value(5).toInt() != 0;
    user->userF = q.value(6).toString();
    user->userN = q.value(7).toString();
    user->userO = q.value(8).toString();
    return Lookup::Found;
}

bool UserDirectory::recordSignIn(int userId, const QString& hash) {
    if (!m_db.isOpen()) {
        m_error = m_db.error();
        return false;
    }
    QSqlQuery q(m_db.database());
    // last_user_login takes the database server's now(), not the portal's clock.
    q.prepare(QStringLiteral("UPDATE Users SET user_hash = ?, last_user_login = now() WHERE user_id = ?"));
    q.addBindValue(hash);
    q.addBindValue(userId);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    // An id that matches no row still gives true: the update runs and changes nothing.
    return true;
}
