/*
 * Drives one loopback TCP socket with blocking waits and keeps unread bytes in m_buffer. This lets
 * readResponse take several responses from one stream one at a time, and lets waitClosed keep
 * whatever arrives before the close.
 */
#include "RawHttpClient.h"

#include <QDeadlineTimer>
#include <QList>

bool RawHttpClient::connectTo(quint16 port) {
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(5000);
}

void RawHttpClient::send(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(5000);
}

RawHttpResponse RawHttpClient::readResponse(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    RawHttpResponse r;
    while (true) {
        // Nothing is parsed until the blank line ending the head has arrived. Bytes already
        // buffered are tried before waiting for more.
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = m_buffer.left(headEnd);
            qint64 length = 0;
            for (const QByteArray& line : head.split('\n')) {
                // Header names match case-insensitively, and 15 is the length of
                // "content-length:". Without that header the body length stays 0.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // Example: a head ending at offset 40 with Content-Length 5 needs 49 buffered bytes.
            // Any bytes beyond that stay in the buffer for the next response.
            if (m_buffer.size() >= headEnd + 4 + length) {
                r.head = head;
                r.body = m_buffer.mid(headEnd + 4, length);
                m_buffer.remove(0, headEnd + 4 + length);
                const QList<QByteArray> statusLine = head.split('\n').first().trimmed().split(' ');
                // From "HTTP/1.1 404 Not Found" the second word gives 404. A status line without a
                // space gives -1.
                r.status = statusLine.size() >= 2 ? statusLine[1].toInt() : -1;
                return r;
            }
        }
        // On timeout or a socket that is no longer connected, the empty response comes back with
        // status 0.
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
            return r;
        // The remaining time is clamped to at least 1 ms before each wait.
        if (m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            m_buffer += m_socket.readAll();
    }
}

bool RawHttpClient::waitClosed(int timeoutMs) {
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Data arriving while waiting for the close is kept in the buffer, so a later readResponse
        // still sees it.
        m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_buffer += m_socket.readAll();
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
    }
    return false;
}
