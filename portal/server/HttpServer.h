// The portal's HTTP server: accepts connections, plain and (when given a certificate) over TLS,
// and serves the registered scripts on both. A client address gets a limited number of connections
// at once (and the server as a whole): beyond it a connection is answered 503 and closed.
#pragma once

#include "PortalConfig.h"
#include "ScriptRegistry.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>

class QSslServer;

class HttpServer : public QObject {
    Q_OBJECT
public:
    // The limits and deadlines come from `config`, which must outlive the server.
    HttpServer(ScriptRegistry& scripts, const PortalConfig& config, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    // Listens for TLS connections that present `tls`'s certificate; false (and tlsErrorString)
    // when the port cannot be bound.
    bool listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls);
    quint16 tlsPort() const;
    QString tlsErrorString() const;

private:
    void acceptFrom(QTcpServer* server);

    ScriptRegistry& m_scripts;
    const PortalConfig& m_config;
    QHash<QString, int> m_perAddress; // open connections by client address
    int m_connections = 0;
    QTcpServer m_server;
    std::unique_ptr<QSslServer> m_tlsServer;
};
