#include "HttpServer.h"

#include "HttpConnection.h"
#include "ServerLog.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

HttpServer::HttpServer(ScriptRegistry& scripts, qint64 maxBodySize, QObject* parent)
    : QObject(parent), m_scripts(scripts), m_maxBodySize(maxBodySize) {
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptFrom(&m_server); });
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

bool HttpServer::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls) {
    m_tlsServer = std::make_unique<QSslServer>();
    m_tlsServer->setSslConfiguration(tls);
    // A connection is handed over only once its handshake has succeeded.
    connect(m_tlsServer.get(), &QTcpServer::pendingConnectionAvailable, this,
            [this] { acceptFrom(m_tlsServer.get()); });
    connect(m_tlsServer.get(), &QSslServer::errorOccurred, this,
            [](QSslSocket* socket, QAbstractSocket::SocketError) {
                logLine(QStringLiteral("%1 TLS connection failed: %2")
                            .arg(socket->peerAddress().toString(), socket->errorString()));
            });
    return m_tlsServer->listen(address, port);
}

quint16 HttpServer::tlsPort() const {
    return m_tlsServer ? m_tlsServer->serverPort() : 0;
}

QString HttpServer::tlsErrorString() const {
    return m_tlsServer ? m_tlsServer->errorString() : QString();
}

void HttpServer::acceptFrom(QTcpServer* server) {
    while (QTcpSocket* socket = server->nextPendingConnection())
        new HttpConnection(socket, m_scripts, m_maxBodySize, this);
}
