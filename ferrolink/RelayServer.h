// Accepts connections on the local port and gives each its own tunnel.
#pragma once

#include "RelayOptions.h"

#include <QObject>
#include <QTcpServer>

class RelayServer : public QObject {
    Q_OBJECT
public:
    explicit RelayServer(const RelayOptions& options, QObject* parent = nullptr);

    // Listens on 127.0.0.1 at the local port of the options.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    const RelayOptions& m_options;
    QTcpServer m_server;
    int m_nextId = 1;
};
