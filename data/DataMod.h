#pragma once

#include "SqlMonitor.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>

// Where the portal database is and who connects to it.
struct ConnectionParams {
    QString host;
    int port = 3306;
    QString user;
    QString password;
    QString database = QStringLiteral("ostrel");
};

// The data module: owns the program's single connection to the portal database. Every statement
// goes through query() or execute(), which write it to the SQL monitor; nothing else talks to
// the database directly.
//
// The session runs with NO_BACKSLASH_ESCAPES, so doubling single quotes is a complete escape inside
// literals. After a lost connection the module reconnects with the same parameters, re-applies the
// session settings and repeats the statement only when the server cannot have run it (it went away
// before the statement was sent) or when the statement only reads; otherwise the error is raised.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // The module the program (or a test) created; the helpers work on its connection.
    static TDM* current();

    // Opens the connection; raises EDatabaseError when the server refuses or is unreachable.
    void open(const ConnectionParams& params);
    void close();
    bool isConnected() const;
    const ConnectionParams& params() const { return m_params; }

    // Sends a query and returns it positioned before its first row. Raises EDatabaseError.
    QSqlQuery query(const QString& sql);
    // Executes one statement and returns the number of rows it changed (for UPDATE: rows whose values
    // changed, not rows it matched), -1 when the server does not tell. Raises EDatabaseError.
    int execute(const QString& sql);

    SqlMonitor& monitor() { return m_monitor; }
    QSqlDatabase database() const;

signals:
    void afterConnect();
    void afterDisconnect();
    // A lost connection was restored by reconnecting.
    void reconnected();

private:
    QSqlQuery run(const QString& sql, bool forwardOnly);
    void applySessionSettings();
    bool reconnect();

    QString m_connectionName;
    ConnectionParams m_params;
    SqlMonitor m_monitor;
};
