// Sends hand-written HTTP bytes to a loopback server and reads the answers, for requests that no
// ordinary client would send.
#pragma once

#include <QByteArray>
#include <QTcpSocket>

struct RawHttpResponse {
    int status = 0; // 0: no complete response
    QByteArray head;
    QByteArray body;
};

class RawHttpClient {
public:
    bool connectTo(quint16 port);
    void send(const QByteArray& bytes);
    // Reads one response (its body by Content-Length).
    RawHttpResponse readResponse(int timeoutMs = 5000);
    // Whether the server closed the connection within the time.
    bool waitClosed(int timeoutMs = 5000);

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};
