#include "DatabaseSession.h"

#include "Errors.h"
#include "HSDialogs.h"
#include "ProxyBridge.h"
#include "SQLUtils.h"
#include "SessionParams.h"

#include <QProcess>
#include <QTimer>

namespace {

// How long a freshly started bridge gets to open its local port.
constexpr int BridgeStartTimeout = 10000;

// The login inside a quoted literal: single quotes doubled.
QString quotedText(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return escaped;
}

} // namespace

TDatabaseSession::TDatabaseSession(TDM& dm, QObject* parent)
    : QObject(parent), m_dm(dm), m_bridgePort(OwnBridgePort()), m_bridge(new QProcess(this)) {
    setObjectName(QStringLiteral("DM"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ActivityInterval);
    connect(Timer1, &QTimer::timeout, this, &TDatabaseSession::Timer1Timer);
    connect(&m_dm, &TDM::afterConnect, this, &TDatabaseSession::MyConnectionAfterConnect);
    connect(&m_dm, &TDM::afterDisconnect, this, &TDatabaseSession::MyConnectionAfterDisconnect);
}

TDatabaseSession::~TDatabaseSession() {
    StopBridge(*m_bridge);
}

qint64 TDatabaseSession::bridgePid() const {
    return m_bridge->state() == QProcess::NotRunning ? 0 : m_bridge->processId();
}

bool TDatabaseSession::ConnectDatabase() {
    ConnectionParams params;
    params.user = AppPrm.ASQLLogin;
    params.password = AppPrm.ASQLPass;
    params.database = m_databaseName;
    if (!ConPrm.APUsed) {
        params.host = AppPrm.ASQLHost;
        params.port = AppPrm.ASQLPort;
    } else {
        if (!StartBridge(*m_bridge, m_bridgePort))
            return false;
        WaitForBridge(m_bridgePort, BridgeStartTimeout);
        params.host = QStringLiteral("127.0.0.1");
        params.port = m_bridgePort;
    }
    try {
        m_dm.open(params);
    } catch (const EDatabaseError& e) {
        MsgError(QStringLiteral("Ошибка подключения к серверу баз данных:\r\n\r\n") + e.message());
    }
    return m_dm.isConnected();
}

void TDatabaseSession::MyConnectionAfterConnect() {
    AppPrm.AUserID = GetSQLIntFmt(QStringLiteral("SELECT user_id FROM Users WHERE user_login = '%s'"),
                                  {quotedText(ConPrm.AUserLog)});
    Timer1->start();
}

void TDatabaseSession::MyConnectionAfterDisconnect() {
    Timer1->stop();
}

void TDatabaseSession::Timer1Timer() {
    // While the connection stays lost the user has been told once; the timer's own attempts to
    // reconnect stay quiet.
    const bool toldBefore = m_dm.isLost();
    try {
        ExecSQLFmt(QStringLiteral("UPDATE Users SET last_user_activity=now() WHERE user_id = %d"),
                   {AppPrm.AUserID});
    } catch (const EDatabaseError&) {
        if (toldBefore && m_dm.isLost())
            return;
        throw;
    }
}
