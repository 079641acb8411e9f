#include "RelayServer.h"

#include "TunnelSession.h"

RelayServer::RelayServer(const RelayOptions& options, QObject* parent) : QObject(parent), m_options(options) {
    m_server.onIncoming = [this](qintptr descriptor) {
        new TunnelSession(descriptor, m_options, m_nextId++, this);
    };
}

bool RelayServer::listen() {
    return m_server.listen(QHostAddress::LocalHost, m_options.localPort);
}
