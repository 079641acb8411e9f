// The portal's HTTP server: accepts connections, plain and (when given a certificate) over TLS,
// and serves the registered scripts on both.
#pragma once

#include "ScriptRegistry.h"

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>

class QSslServer;

class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(ScriptRegistry& scripts, qint64 maxBodySize, QObject* parent = nullptr);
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
    qint64 m_maxBodySize;
    QTcpServer m_server;
    std::unique_ptr<QSslServer> m_tlsServer;
};
