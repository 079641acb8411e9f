// One relayed connection: opens a tunnel through the HTTP proxy (CONNECT) to the target and copies
// bytes both ways. When the client stops sending, that end is passed on to the target and the
// reply still flows back; the connection ends when the target side closes or the client goes.
#pragma once

#include "RelayOptions.h"

#include <QObject>
#include <QTimer>

class ClientStream;
class QTcpSocket;

class TunnelSession : public QObject {
    Q_OBJECT
public:
    TunnelSession(qintptr clientDescriptor, const RelayOptions& options, int id, QObject* parent);

    // How long the proxy may take to open the tunnel.
    static constexpr int SetupTimeoutMs = 30000;

private:
    void onProxyConnected();
    void onProxyReadyRead();
    void onSetupTimeout();
    void onProxyError();
    void onProxyDisconnected();
    void onClientFinished();
    void onClientClosed(const QString& error);
    bool readProxyAnswer();
    void pumpUp();
    void pumpDown();
    void passEndToTarget();
    void fail(const QString& why);
    void closeProxy();
    void finishWhenClosed();
    QString target() const;

    ClientStream* m_client;
    QTcpSocket* m_proxy;
    const RelayOptions& m_options;
    int m_id;
    QTimer m_setupTimer;
    QByteArray m_answer;
    bool m_established = false;
    bool m_failed = false;
    bool m_targetWriteShut = false;
    qint64 m_up = 0;   // bytes from the client to the target
    qint64 m_down = 0; // bytes from the target to the client
};
