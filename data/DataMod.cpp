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
    db.setHostName(params.host);
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(params.database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15"));
    if (!db.open())
        throw toError(db.lastError());
    applySessionSettings();
    emit afterConnect();
}

void TDM::close() {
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
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4")) ||
        !q.exec(QStringLiteral(
            "SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES')")))
        throw toError(q.lastError());
}

bool TDM::reconnect() {
    QSqlDatabase db = database();
    db.close();
    if (!db.open())
        return false;
    applySessionSettings();
    emit reconnected();
    return true;
}

QSqlQuery TDM::run(const QString& sql, bool forwardOnly) {
    m_monitor.logStatement(sql);
    if (!isConnected())
        throw EDatabaseError(QStringLiteral("Нет подключения к серверу баз данных"));
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(database());
        q.setForwardOnly(forwardOnly);
        if (q.exec(sql))
            return q;
        const QSqlError error = q.lastError();
        const int code = nativeCode(error);
        if (attempt > 0 || !isConnectionLoss(code))
            throw toError(error);
        const bool repeat = code == CrServerGoneError || isReadOnly(sql);
        if (!reconnect())
            throw toError(error);
        if (!repeat)
            throw toError(error);
    }
}

QSqlQuery TDM::query(const QString& sql) {
    return run(sql, true);
}

int TDM::execute(const QString& sql) {
    return run(sql, true).numRowsAffected();
}
