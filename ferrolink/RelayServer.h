// Accepts connections on the local port and gives each its own tunnel.
#pragma once

#include "RelayOptions.h"

#include <QObject>
#include <QTcpServer>

#include <functional>

// A TCP server that hands over the native descriptor of each accepted connection.
class DescriptorServer : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

class RelayServer : public QObject {
    Q_OBJECT
public:
    explicit RelayServer(const RelayOptions& options, QObject* parent = nullptr);

    // Listens on 127.0.0.1 at the local port of the options; for an attached relay at any free port
    // when that one cannot be had.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    const RelayOptions& m_options;
    DescriptorServer m_server;
    int m_nextId = 1;
};
