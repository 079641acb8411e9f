// One relayed connection: opens a tunnel through the HTTP proxy (CONNECT) to the target and copies
// bytes both ways until either side closes.
#pragma once

#include "RelayOptions.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

class TunnelSession : public QObject {
    Q_OBJECT
public:
    TunnelSession(QTcpSocket* client, const RelayOptions& options, int id, QObject* parent);

    // How long the proxy may take to open the tunnel.
    static constexpr int SetupTimeoutMs = 30000;

private:
    void onProxyConnected();
    void onProxyReadyRead();
    void onSetupTimeout();
    void onSocketError(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* side);
    bool readProxyAnswer();
    void pump(QTcpSocket* from, QTcpSocket* to);
    void fail(const QString& why);
    void closeSocket(QTcpSocket* socket);
    void finishWhenClosed();
    QString target() const;

    QTcpSocket* m_client;
    QTcpSocket* m_proxy;
    const RelayOptions& m_options;
    int m_id;
    QTimer m_setupTimer;
    QByteArray m_answer;
    bool m_established = false;
    bool m_failed = false;
    qint64 m_up = 0;   // bytes from the client to the target
    qint64 m_down = 0; // bytes from the target to the client
};
