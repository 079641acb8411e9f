#pragma once

#include "SqlMonitor.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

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
// before the statement was sent) or when the statement only reads and does not depend on its session
// (LAST_INSERT_ID() and the like are never repeated on another session); otherwise the error is
// raised. When the reconnect fails, the connection counts as lost: the statement fails with
// ConnectionLostText, connectionLost() is emitted once, and every later statement first tries to
// reconnect again.
//
// Transactions: beginTransaction() opens one, commit() or rollback() ends it. While one is open,
// nothing is repeated on a new session: a lost connection ends the transaction with
// TransactionLostText (the server has rolled it back, or never confirmed the COMMIT), and the next
// statement starts on a fresh session. Opening a transaction while one is open is an error, never
// an implicit commit.
class TDM : public QObject {
    Q_OBJECT
public:
    // The program's module becomes current(); a module of its own (a long import) passes
    // makeCurrent = false and shares the monitor of the current one.
    explicit TDM(QObject* parent = nullptr, bool makeCurrent = true);
    ~TDM() override;

    // The module the program (or a test) created; the helpers work on its connection.
    static TDM* current();
    // A second connection with the parameters and session settings of this one, logging into the
    // same SQL monitor; it is not current(). Raises EDatabaseError when it cannot connect.
    std::unique_ptr<TDM> openSibling(QObject* parent = nullptr);

    // Opens the connection and applies the session settings; raises EDatabaseError (and leaves the
    // connection closed) when the server refuses, is unreachable or rejects a session setting.
    void open(const ConnectionParams& params);
    void close();
    bool isConnected() const;
    // Whether the connection was lost and could not be restored yet.
    bool isLost() const { return m_lost; }
    const ConnectionParams& params() const { return m_params; }

    // Sends a query and returns it positioned before its first row. Raises EDatabaseError.
    QSqlQuery query(const QString& sql);
    // Executes one statement and returns the number of rows it changed (for UPDATE: the rows it
    // matched, changed or not), -1 when the server does not tell. Raises EDatabaseError.
    int execute(const QString& sql);
    // Executes one INSERT and returns the key the server assigned to its row (invalid when the
    // table has no generated key). Raises EDatabaseError.
    QVariant executeInsert(const QString& sql);

    // What a statement raises while the connection is lost.
    static QString ConnectionLostText();
    // What a statement raises when the connection broke inside a transaction.
    static QString TransactionLostText();

    // --- Transactions ---
    void beginTransaction();
    // Raises when the server did not confirm the COMMIT; the transaction counts as ended either way.
    void commit();
    // Never raises: a connection that is gone has rolled back already.
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    SqlMonitor& monitor() { return m_shared ? *m_shared : m_monitor; }
    QSqlDatabase database() const;

signals:
    void afterConnect();
    void afterDisconnect();
    // A lost connection was restored by reconnecting.
    void reconnected();
    // The connection was lost and a reconnect failed (emitted once per loss).
    void connectionLost();

private:
    // run() refuses statements that open or end a transaction; send() is the path of everything.
    QSqlQuery run(const QString& sql, bool forwardOnly);
    QSqlQuery send(const QString& sql, bool forwardOnly);
    void applySessionSettings();
    bool reconnect();

    QString m_connectionName;
    ConnectionParams m_params;
    bool m_lost = false;
    bool m_inTransaction = false;
    SqlMonitor m_monitor;
    // The monitor of the module this one was opened beside (not owned).
    SqlMonitor* m_shared = nullptr;
};
