// The server's connection to the portal database. One connection is opened on first use and kept
// for every later request; it is checked before each request and opened anew when the database
// dropped it. After a failed open, requests are answered at once without trying
// again for a few seconds, so a stalled database does not hold the server up on every request.
#pragma once

#include "PortalConfig.h"

#include <QSqlDatabase>
#include <QString>

class DbConnection {
public:
    // Takes the connection for the length of one request (opening or checking it).
    explicit DbConnection(const PortalConfig& config);
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    bool isOpen() const { return m_open; }
    // The database client's error text of the failed open.
    QString error() const { return m_error; }
    QSqlDatabase database() const;

    // How long after a failed open no new one is tried.
    static constexpr int RetryAfterFailureMs = 3000;

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};
