#include "DataMod.h"

#include "Errors.h"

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

} // namespace

TDM::TDM(QObject* parent)
    : QObject(parent), m_connectionName(QStringLiteral("domarix-") + QUuid::createUuid().toString()) {
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    g_current = this;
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
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15"));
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
    m_monitor.logStatement(sql);
    if (!isConnected()) {
        if (!m_lost)
            throw EDatabaseError(QStringLiteral("Нет подключения к серверу баз данных"));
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
