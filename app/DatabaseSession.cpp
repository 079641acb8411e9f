#include "DatabaseSession.h"

#include "Errors.h"
#include "HSDialogs.h"
#include "OrgQuery.h"
#include "ProxyBridge.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "SignInOrgCard.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

// How long a freshly started bridge gets to open its local port.
constexpr int BridgeStartTimeout = 10000;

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
        // Ours names the port it took (another when this one was taken); a bridge left from an
        // earlier start, which does not, is waited for at the usual port.
        int port = ReadBridgePort(*m_bridge, BridgeStartTimeout);
        if (port == 0) {
            port = m_bridgePort;
            WaitForBridge(port, BridgeStartTimeout);
        }
        params.host = QStringLiteral("127.0.0.1");
        params.port = port;
    }
    try {
        m_dm.open(params);
    } catch (const EDatabaseError& e) {
        MsgError(QStringLiteral("Ошибка подключения к серверу баз данных:\r\n\r\n") + e.message());
    }
    return m_dm.isConnected();
}

void TDatabaseSession::MyConnectionAfterConnect() {
    const QString login = StrToSQL(ConPrm.AUserLog);
    if (!m_cardRead && IsOrgInnText(AppPrm.AOrgINN)) {
        // The first connection also reads the user's own organization card, which the main window
        // shows next: one round trip for both. The row is there even when the card is not.
        QSqlQuery q = m_dm.query(
            QStringLiteral("SELECT (SELECT user_id FROM Users WHERE user_login = ") + login +
            QStringLiteral(" LIMIT 1) AS session_user_id, OG.org_inn AS card_inn, ") + OrgCardColumnsSQL() +
            QStringLiteral("\r\nFROM (SELECT 1) AS session_row\r\nLEFT JOIN (") + OrgCardTablesSQL() +
            QStringLiteral(") ON OG.org_inn = ") + StrToSQL(AppPrm.AOrgINN));
        m_cardRead = true;
        const bool row = q.next();
        AppPrm.AUserID = row ? q.value(0).toInt() : 0;
        if (row && !q.value(1).isNull()) {
            TOrgRec card = OrgRecFromRecord(q.record());
            card.AOrgINN = AppPrm.AOrgINN;
            KeepSignInOrgCard(card);
        }
    } else {
        AppPrm.AUserID = GetSQLInt(QStringLiteral("SELECT user_id FROM Users WHERE user_login = ") + login);
    }
    Timer1->start();
}

void TDatabaseSession::MyConnectionAfterDisconnect() {
    Timer1->stop();
    DropSignInOrgCard();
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
