/*
 * Accepts sockets from a plain listener and an optional TLS listener and wraps each in an
 * HttpConnection. Per-address and total counts rise at acceptance and fall when the connection is
 * destroyed; connections over either limit get a 503 and are closed.
 */
#include "HttpServer.h"

#include "HttpConnection.h"
#include "ServerLog.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

HttpServer::HttpServer(ScriptRegistry& scripts, const PortalConfig& config, QObject* parent)
    : QObject(parent), m_scripts(scripts), m_config(config) {
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptFrom(&m_server); });
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

bool HttpServer::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls) {
    // Each call replaces any earlier TLS listener with a new one.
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
    // Takes every pending connection, since one signal can stand for several sockets.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        // operator[] inserts 0 for an unseen address; on refusal that zero entry is removed so
        // refused addresses do not stay in the hash.
        int& fromAddress = m_perAddress[address];
        if (fromAddress >= m_config.maxConnectionsPerAddress || m_connections >= m_config.maxConnections) {
            if (fromAddress == 0)
                m_perAddress.remove(address);
            logLine(QStringLiteral("%1 refused: too many connections").arg(address));
            HttpResponse busy = HttpResponse::text(503, "too many connections\n");
            busy.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("5")));
            socket->write(busy.serialize(false));
            // The refused socket deletes itself once the 503 has gone out and it disconnects, or
            // at once if it is already unconnected.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
            continue;
        }
        ++fromAddress;
        ++m_connections;
        auto* connection = new HttpConnection(socket, m_scripts, m_config, this);
        // The connection deletes itself on close, abort or disconnect; this handler then counts it
        // down and drops an address's entry at zero.
        connect(connection, &QObject::destroyed, this, [this, address] {
            --m_connections;
            auto it = m_perAddress.find(address);
            if (it != m_perAddress.end() && --it.value() <= 0)
                m_perAddress.erase(it);
        });
    }
}
