// A loopback stand-in for a portal that records the raw request and answers with a fixed response,
// or not at all. Served by the event loop of the thread that made it.
#pragma once

#include <QObject>
#include <QTcpServer>

class RecordingHttpServer : public QObject {
    Q_OBJECT
public:
    // status 0: never answer.
    RecordingHttpServer(int status, const QByteArray& body);

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }

private:
    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    QByteArray m_received;
};
