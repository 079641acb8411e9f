#pragma once

#include "Errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// What the connect dialog asks for (SQL Server authentication).
struct TNorvexParams {
    QString server;
    QString user;
    QString password;
    QString database;
};

// Why a connection attempt failed.
class ENorvexConnectError : public EDatabaseError {
public:
    enum Kind { Other, AuthFailed, Unreachable };
    ENorvexConnectError(Kind kind, QString message, QString state)
        : EDatabaseError(std::move(message)), m_kind(kind), m_state(std::move(state)) {}
    Kind kind() const { return m_kind; }
    // The ODBC state of the first diagnostic record ("28000", "08001", …).
    const QString& state() const { return m_state; }

private:
    Kind m_kind;
    QString m_state;
};

// The names of the ODBC drivers installed on this machine, as the driver manager lists them.
QStringList InstalledOdbcDrivers();
// The newest "ODBC Driver NN for SQL Server" among the driver names (the highest NN; version 18 and
// later encrypt the connection and check the server's certificate by default); "SQL Server", the
// driver Windows itself comes with, when there is none.
QString NewestSqlServerDriver(const QStringList& drivers);

// The connection to the Norvex dispatch database, through Qt's ODBC driver. The ODBC connection
// string comes from the setting "Norvex/ConnectionString" (default: the newest of Microsoft's
// installed "ODBC Driver NN for SQL Server" on Windows, see NewestSqlServerDriver, the FreeTDS driver
// elsewhere), with {server} and {database} replaced
// by the dialog's values; the user name and the password are added to it. Values are enclosed in
// braces, so that none can add attributes.
//
// A failed attempt is told apart by its ODBC state: 28000 is a refused login, class 08 (and the
// MySQL-family client errors 2002/2003/2005) a server that cannot be reached.
class TNorvexConnection {
public:
    TNorvexConnection();
    ~TNorvexConnection();
    TNorvexConnection(const TNorvexConnection&) = delete;
    TNorvexConnection& operator=(const TNorvexConnection&) = delete;

    // Connects with these values; raises ENorvexConnectError. The values are kept as the last used.
    void Open(const TNorvexParams& params);
    void Close();
    bool IsConnected() const;
    // The values of the last connection attempt while the program runs; empty before the first.
    TNorvexParams Params() const;

    // Runs a query on the connection (shown in the SQL monitor); raises EDatabaseError.
    QSqlQuery Query(const QString& sql);

    static QString ConnectionTemplate();
    // The password the dialog offers when it was not started with parameters.
    static QString DefaultPassword();
    // The ODBC connection string of these values (with the password; never shown or logged).
    static QString ConnectionString(const TNorvexParams& params);

private:
    QString m_name;
};
