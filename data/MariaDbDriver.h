#pragma once

#include <QSqlDriver>

struct st_mysql;

// The SQL driver of the program's portal connection, over the MariaDB client library (text protocol
// only). Opening costs the login and nothing more: one mysql_real_connect that names the database and
// the character set utf8mb4, so the server needs no SET NAMES, no change of database and no probe
// for prepared statements afterwards.
//
// Its results are those of Qt's MySQL driver for text queries: the same value types per column type
// (TINYINT read as int, DECIMAL as double or text by the precision policy, DATETIME as local time,
// TIME and BIT as text, strings or byte arrays by the binary flag), NULL as a null value of the
// column's type, the same size(), numRowsAffected(), lastInsertId(), record() fields and errors (the
// server's or client's error number as nativeErrorCode()). A text may hold several statements; only
// the first result set is read, the others (and those of a CALL) are skipped.
//
// Statements are never prepared on the server. Bound values ("?" or ":name" placeholders) go into
// the text as literals (formatValue) and are stored as a server-side prepared statement would store
// them: byte arrays as hex literals, backslashes escaped only where the session's mode makes them
// escapes, numbers with every digit.
//
// Connect options have Qt's syntax, "NAME=value;FLAG": MYSQL_OPT_CONNECT_TIMEOUT,
// MYSQL_OPT_READ_TIMEOUT, MYSQL_OPT_WRITE_TIMEOUT (seconds), UNIX_SOCKET=path and the flags
// CLIENT_FOUND_ROWS, CLIENT_COMPRESS, CLIENT_IGNORE_SPACE, CLIENT_INTERACTIVE, CLIENT_NO_SCHEMA,
// CLIENT_ODBC (bare or "=1"/"=TRUE").
class MariaDbDriver : public QSqlDriver {
    Q_OBJECT
public:
    explicit MariaDbDriver(QObject* parent = nullptr);
    ~MariaDbDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& connectOptions) override;
    void close() override;
    QSqlResult* createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QString formatValue(const QSqlField& field, bool trimStrings = false) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    bool isIdentifierEscaped(const QString& identifier, IdentifierType type) const override;

    // The open connection of the client library, null while closed.
    st_mysql* connection() const { return m_mysql; }

private:
    bool runControl(const char* statement, const QString& what);

    st_mysql* m_mysql = nullptr;
};
