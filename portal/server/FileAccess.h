// Who may use the file scripts: the request is a POST of multipart form data whose `org_inn` is an
// INN and whose `user` is the digest (Users.user_hash) of a user of that organization who is not
// blocked, or of an administrator (then the organization must exist). The request's form and fields
// are checked before the database is asked; the connection is then the script's for its own
// statements.
#pragma once

#include "DbConnection.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "MultipartForm.h"

#include <optional>

class FileAccess {
public:
    FileAccess(const PortalConfig& config, const HttpRequest& request);

    // Nothing when the request may go on; otherwise the reply that refuses it.
    std::optional<HttpResponse> refusal();

    const MultipartForm& form() const { return m_form; }
    QString inn() const { return m_form.text(QStringLiteral("org_inn")); }
    QSqlDatabase database() const { return m_db ? m_db->database() : QSqlDatabase(); }

private:
    const PortalConfig& m_config;
    const HttpRequest& m_request;
    MultipartForm m_form;
    std::optional<DbConnection> m_db;
};
