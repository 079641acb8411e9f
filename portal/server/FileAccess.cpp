/*
 * Decides whether a file-script request may go on. Cheap checks on the method, the form and the
 * field formats come first, then one counting query against Users. The form is parsed in the
 * constructor from content-type and the body. The connection is opened only inside refusal and
 * kept in m_db, so database() is empty until refusal has reached that point.
 */
#include "FileAccess.h"

#include "FileArea.h"
#include "ServerLog.h"

#include <QSqlError>
#include <QSqlQuery>

FileAccess::FileAccess(const PortalConfig& config, const HttpRequest& request)
    : m_config(config), m_request(request), m_form(request.header("content-type"), request.body) {}

std::optional<HttpResponse> FileAccess::refusal() {
    if (m_request.method != "POST" || !m_form.isValid())
        return filearea::error(filearea::BadRequest);
    const QString user = m_form.text(QStringLiteral("user"));
    // The formats are checked before the database is opened, so a malformed request costs no
    // connection.
    if (!filearea::isInn(inn()) || !filearea::isUserHash(user))
        return filearea::error(filearea::UnknownUser);
    m_db.emplace(m_config);
    if (!m_db->isOpen()) {
        logLine(QStringLiteral("file script: no database: %1").arg(m_db->error()));
        return filearea::error(filearea::DatabaseFailed);
    }
    QSqlQuery q(m_db->database());
    // The INN is bound twice. The user must belong to that organization, or be an administrator,
    // in which case the organization only has to exist. Either way the user must not be blocked.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Users U WHERE U.user_hash = ? AND U.is_blocked = 0 AND "
                             "(U.org_inn = ? OR (U.is_admin = 1 AND EXISTS "
                             "(SELECT 1 FROM Organizations O WHERE O.org_inn = ?)))"));
    // The digest is sent upper-cased, whatever case the client used.
    q.addBindValue(user.toUpper());
    q.addBindValue(inn());
    q.addBindValue(inn());
    // A failed statement or a missing row is logged and answered DatabaseFailed, not UnknownUser.
    if (!q.exec() || !q.next()) {
        logLine(QStringLiteral("file script: user check failed: %1").arg(q.lastError().text()));
        return filearea::error(filearea::DatabaseFailed);
    }
    if (q.value(0).toInt() == 0)
        return filearea::error(filearea::UnknownUser);
    return std::nullopt;
}
