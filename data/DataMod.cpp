#include "DataMod.h"

#include "Errors.h"
#include "MariaDbDriver.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

namespace {

TDM* g_current = nullptr;

// Client error codes of the MySQL/MariaDB protocol.
constexpr int CrServerGoneError = 2006; // the statement could not be sent
constexpr int CrServerLost = 2013;      // the connection broke while the statement ran
constexpr int ErConnectionKilled = 1927;

int nativeCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

bool isConnectionLoss(int code) {
    return code == CrServerGoneError || code == CrServerLost || code == ErConnectionKilled;
}

bool isReadOnly(const QString& sql) {
    static const QRegularExpression read(QStringLiteral(R"(^\s*(SELECT|SHOW)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

// A read whose answer belongs to the session that ran the statements before it: on a new session it
// would give another answer (LAST_INSERT_ID() gives 0) without an error.
bool readsSessionState(const QString& sql) {
    static const QRegularExpression session(QStringLiteral(R"(\b(LAST_INSERT_ID|FOUND_ROWS|ROW_COUNT)\s*\()"),
                                            QRegularExpression::CaseInsensitiveOption);
    return session.match(sql).hasMatch();
}

bool mayRepeat(int code, const QString& sql) {
    return code == CrServerGoneError || (isReadOnly(sql) && !readsSessionState(sql));
}

// The MySQL client takes the host name "localhost" for its Unix socket and ignores the port; the
// portal names a TCP server, so "localhost" is reached by its loopback address.
QString tcpHost(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1")
                                                                              : host;
}

EDatabaseError toError(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return EDatabaseError(text, error.nativeErrorCode());
}

// Statements that open or end a transaction behind the module's back.
bool isTransactionControl(const QString& sql) {
    static const QRegularExpression control(
        QStringLiteral(R"(^\s*(START\s+TRANSACTION|BEGIN|COMMIT|ROLLBACK)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(sql).hasMatch();
}

} // namespace

TDM::TDM(QObject* parent, bool makeCurrent)
    : QObject(parent), m_connectionName(QStringLiteral("domarix-") + QUuid::createUuid().toString()) {
    // Our own driver: opening costs the login alone (see MariaDbDriver).
    QSqlDatabase::addDatabase(new MariaDbDriver, m_connectionName);
    if (makeCurrent)
        g_current = this;
}

std::unique_ptr<TDM> TDM::openSibling(QObject* parent) {
    auto sibling = std::make_unique<TDM>(parent, false);
    sibling->m_shared = &monitor();
    sibling->open(m_params);
    return sibling;
}

TDM::~TDM() {
    close();
    if (g_current == this)
        g_current = nullptr;
    QSqlDatabase::removeDatabase(m_connectionName);
}

TDM* TDM::current() {
    return g_current;
}

QSqlDatabase TDM::database() const {
    return QSqlDatabase::database(m_connectionName, false);
}

void TDM::open(const ConnectionParams& params) {
    close();
    m_params = params;
    QSqlDatabase db = database();
    db.setHostName(tcpHost(params.host));
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(params.database);
    // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, so that "no row" means the row is gone
    // and not that its values were already stored.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15;CLIENT_FOUND_ROWS"));
    m_lost = false;
    if (!db.open())
        throw toError(db.lastError());
    try {
        applySessionSettings();
    } catch (const EDatabaseError&) {
        db.close();
        throw;
    }
    emit afterConnect();
}

void TDM::close() {
    m_lost = false;
    m_inTransaction = false;
    QSqlDatabase db = database();
    if (db.isOpen()) {
        db.close();
        emit afterDisconnect();
    }
}

bool TDM::isConnected() const {
    return database().isOpen();
}

void TDM::applySessionSettings() {
    // One statement: every statement waits for its reply, and over a slow link each one is a round trip.
    QSqlQuery q(database());
    if (!q.exec(
            QStringLiteral("SET NAMES utf8mb4, "
                           "SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES')")))
        throw toError(q.lastError());
}

QString TDM::ConnectionLostText() {
    return QStringLiteral("Связь с сервером баз данных потеряна, восстановить её не удалось. "
                          "Действие не выполнено; при следующем обращении к базе данных программа "
                          "снова попробует подключиться.");
}

QString TDM::TransactionLostText() {
    return QStringLiteral("Связь с сервером баз данных прервалась посреди изменения данных. Изменения не "
                          "внесены: сервер отменил их. Повторите действие.");
}

void TDM::beginTransaction() {
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("Транзакция уже открыта: вложенные транзакции не допускаются."));
    send(QStringLiteral("START TRANSACTION"), true);
    m_inTransaction = true;
}

void TDM::commit() {
    if (!m_inTransaction)
        throw EDatabaseError(QStringLiteral("Нет открытой транзакции."));
    // The transaction ends whatever the answer: after an error the server has rolled it back or
    // the connection is gone with it.
    try {
        send(QStringLiteral("COMMIT"), true);
    } catch (...) {
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
}

void TDM::rollback() {
    if (!m_inTransaction)
        return;
    try {
        send(QStringLiteral("ROLLBACK"), true);
    } catch (...) {
        // The connection is gone: the server has rolled back already.
    }
    m_inTransaction = false;
}

bool TDM::reconnect() {
    QSqlDatabase db = database();
    db.close();
    bool restored = db.open();
    if (restored) {
        try {
            applySessionSettings();
        } catch (const EDatabaseError&) {
            db.close();
            restored = false;
        }
    }
    if (!restored) {
        if (!m_lost) {
            m_lost = true;
            emit connectionLost();
        }
        return false;
    }
    m_lost = false;
    emit reconnected();
    return true;
}

QSqlQuery TDM::run(const QString& sql, bool forwardOnly) {
    if (isTransactionControl(sql)) {
        monitor().logStatement(sql);
        throw EDatabaseError(
            QStringLiteral("Транзакции открываются и завершаются только через модуль данных."));
    }
    return send(sql, forwardOnly);
}

QSqlQuery TDM::send(const QString& sql, bool forwardOnly) {
    monitor().logStatement(sql);
    if (!isConnected()) {
        if (!m_lost)
            throw EDatabaseError(QStringLiteral("Нет подключения к серверу баз данных"));
        if (m_inTransaction) {
            m_inTransaction = false;
            throw ETransactionLost(TransactionLostText());
        }
        if (!reconnect())
            throw EDatabaseError(ConnectionLostText());
    }
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(database());
        q.setForwardOnly(forwardOnly);
        if (q.exec(sql))
            return q;
        const QSqlError error = q.lastError();
        const int code = nativeCode(error);
        if (attempt > 0 || !isConnectionLoss(code))
            throw toError(error);
        if (m_inTransaction) {
            // The session and its transaction are gone; nothing of it may go on on a new session.
            m_inTransaction = false;
            reconnect();
            throw ETransactionLost(TransactionLostText(), error.nativeErrorCode());
        }
        if (!reconnect())
            throw EDatabaseError(ConnectionLostText());
        if (!mayRepeat(code, sql))
            throw toError(error);
    }
}

QSqlQuery TDM::query(const QString& sql) {
    return run(sql, true);
}

int TDM::execute(const QString& sql) {
    return run(sql, true).numRowsAffected();
}

QVariant TDM::executeInsert(const QString& sql) {
    return run(sql, true).lastInsertId();
}
