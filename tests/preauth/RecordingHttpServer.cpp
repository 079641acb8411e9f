/*
 * Appends every byte that clients send to one shared buffer. Once the headers and as many body
 * bytes as Content-Length gives have arrived, it writes the fixed status and body, then closes the
 * connection. With status 0 it only records and never answers.
 */
#include "RecordingHttpServer.h"

#include <QTcpSocket>

RecordingHttpServer::RecordingHttpServer(int status, const QByteArray& body)
    : m_status(status), m_body(body) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* socket = m_server.nextPendingConnection();
        // The socket is parented to this object, so it lives as long as the server object does.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_received += socket->readAll();
            // All connections append to the same buffer, so the header search covers everything
            // received so far.
            const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
            if (headEnd < 0 || m_status == 0)
                return;
            qint64 length = 0;
            for (const QByteArray& line : m_received.left(headEnd).split('\n')) {
                // Header names are compared in lower case, and mid(15) skips the 15 characters of
                // "content-length:".
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The answer waits for the whole body. For example, headers ending at offset 100 with
            // a length of 40 need 100 + 4 + 40 = 144 bytes.
            if (m_received.size() < headEnd + 4 + length)
                return;
            socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                          " X\r\nContent-Type: text/plain\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
            socket->disconnectFromHost();
        });
    });
}
