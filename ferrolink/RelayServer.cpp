#include "RelayServer.h"

#include "TunnelSession.h"

#include <QTcpSocket>

RelayServer::RelayServer(const RelayOptions& options, QObject* parent) : QObject(parent), m_options(options) {
    connect(&m_server, &QTcpServer::newConnection, this, &RelayServer::onNewConnection);
}

bool RelayServer::listen() {
    return m_server.listen(QHostAddress::LocalHost, m_options.localPort);
}

void RelayServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new TunnelSession(socket, m_options, m_nextId++, this);
}
