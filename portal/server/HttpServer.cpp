#include "HttpServer.h"

#include "HttpConnection.h"

#include <QTcpSocket>

HttpServer::HttpServer(ScriptRegistry& scripts, qint64 maxBodySize, QObject* parent)
    : QObject(parent), m_scripts(scripts), m_maxBodySize(maxBodySize) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new HttpConnection(socket, m_scripts, m_maxBodySize, this);
}
