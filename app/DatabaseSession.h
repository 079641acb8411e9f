#pragma once

#include "DataMod.h"

#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// The session's side of the data module: opens the connection with the values of the sign-in
// (directly or through the proxy bridge), reads the user's id once connected (the first time with the
// user's organization card, see SignInOrgCard.h), and writes the user's activity every ten minutes
// while connected.
class TDatabaseSession : public QObject {
    Q_OBJECT
public:
    explicit TDatabaseSession(TDM& dm, QObject* parent = nullptr);
    // Ends the bridge this session started, so that no relay outlives the program.
    ~TDatabaseSession() override;

    // The portal database's name, "ostrel".
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }
    // The local port the bridge is asked for: 9071, on Windows by session (OwnBridgePort()); the
    // bridge takes a free one when that one is taken.
    int bridgePort() const { return m_bridgePort; }
    void setBridgePort(int port) { m_bridgePort = port; }
    // The id of the bridge process this session started while it runs, 0 when none.
    qint64 bridgePid() const;

    // Opens the connection with AppPrm's database values; through the bridge when ConPrm says the
    // proxy is used. Tells the user why it failed; returns whether the connection is open.
    bool ConnectDatabase();

    // The activity timer (10 minutes; runs while connected).
    QTimer* Timer1 = nullptr;

    // Connection events and the timer's work. The timer's update raises its error, except while the
    // connection stays lost after the loss was reported.
    void MyConnectionAfterConnect();
    void MyConnectionAfterDisconnect();
    void Timer1Timer();

    TDM& dm() { return m_dm; }

private:
    TDM& m_dm;
    QString m_databaseName = QStringLiteral("ostrel");
    int m_bridgePort;
    QProcess* m_bridge;
    // Whether a connection of this session has read the organization card with the user's id.
    bool m_cardRead = false;
};

// The interval of the activity timer.
inline constexpr int ActivityInterval = 600000;
