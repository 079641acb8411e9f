// The portal's HTTP server: accepts connections and serves the registered scripts.
#pragma once

#include "ScriptRegistry.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(ScriptRegistry& scripts, qint64 maxBodySize, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    ScriptRegistry& m_scripts;
    qint64 m_maxBodySize;
    QTcpServer m_server;
};
