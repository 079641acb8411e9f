/*
 * Hands each accepted descriptor to a new TunnelSession owned by the server, numbering the
 * sessions 1, 2, 3 and so on.
 */
#include "RelayServer.h"

#include "TunnelSession.h"

RelayServer::RelayServer(const RelayOptions& options, QObject* parent) : QObject(parent), m_options(options) {
    m_server.onIncoming = [this](qintptr descriptor) {
        new TunnelSession(descriptor, m_options, m_nextId++, this);
    };
}

bool RelayServer::listen() {
    if (m_server.listen(QHostAddress::LocalHost, m_options.localPort))
        return true;
    // The fallback to any free port applies only to attached relays that asked for a specific
    // nonzero port.
    return m_options.attached && m_options.localPort != 0 && m_server.listen(QHostAddress::LocalHost, 0);
}
