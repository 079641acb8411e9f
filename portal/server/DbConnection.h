// A connection to the portal database for the length of one request.
#pragma once

#include "PortalConfig.h"

#include <QSqlDatabase>
#include <QString>

class DbConnection {
public:
    explicit DbConnection(const PortalConfig& config);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    bool isOpen() const { return m_open; }
    // The database client's error text of the failed open.
    QString error() const { return m_error; }
    QSqlDatabase database() const;

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};
