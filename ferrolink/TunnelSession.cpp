/*
 * Relays one accepted client connection to a target through an HTTP proxy. The constructor
 * connects to the proxy, onProxyConnected sends a CONNECT request, and readProxyAnswer gathers the
 * answer's head and checks its status. Once m_established is set, pumpUp and pumpDown copy bytes
 * in 64 KiB chunks, and each pauses while the receiving side holds 1 MiB or more unsent. A pump
 * resumes on that side's bytesWritten. The client's end of input is passed on as a write shutdown
 * of the proxy socket once all of its bytes are handed over. Failures go through fail, and
 * finishWhenClosed deletes the session once both sides have closed, so it is called wherever
 * either side may have ended.
 */
#include "TunnelSession.h"

#include "ClientStream.h"
#include "RelayLog.h"

#include <QTcpSocket>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
// A source is not read further while its peer holds this many bytes or more unsent. One more chunk
// can still be queued, so the pending data stays below 1 MiB plus 64 KiB.
constexpr qint64 MaxPending = 1024 * 1024;
constexpr qint64 ReadBufferSize = 256 * 1024;
// An answer this long that still lacks the blank line ending its head is taken as not HTTP.
constexpr qsizetype MaxAnswerHead = 64 * 1024;

} // namespace

// m_options is held by reference, so the options passed in must outlive the session. Both streams
// are children of the session and are deleted with it.
TunnelSession::TunnelSession(qintptr clientDescriptor, const RelayOptions& options, int id, QObject* parent)
    : QObject(parent), m_client(new ClientStream(clientDescriptor, ReadBufferSize, this)),
      m_proxy(new QTcpSocket(this)), m_options(options), m_id(id) {
    // With a capped read buffer, the socket stops reading once 256 KiB that pumpDown has left
    // waiting pile up. The proxy is then slowed instead of memory growing.
    m_proxy->setReadBufferSize(ReadBufferSize);

    connect(m_proxy, &QTcpSocket::connected, this, &TunnelSession::onProxyConnected);
    connect(m_proxy, &QTcpSocket::readyRead, this, &TunnelSession::onProxyReadyRead);
    // Each pump runs on new data at its source and on progress at its destination. Progress at the
    // destination is how a pump stopped at MaxPending resumes.
    connect(m_client, &ClientStream::readyRead, this, &TunnelSession::pumpUp);
    connect(m_proxy, &QTcpSocket::bytesWritten, this, &TunnelSession::pumpUp);
    connect(m_client, &ClientStream::bytesWritten, this, &TunnelSession::pumpDown);
    connect(m_client, &ClientStream::readFinished, this, &TunnelSession::onClientFinished);
    connect(m_client, &ClientStream::closed, this, &TunnelSession::onClientClosed);
    connect(m_proxy, &QTcpSocket::errorOccurred, this, &TunnelSession::onProxyError);
    connect(m_proxy, &QTcpSocket::disconnected, this, &TunnelSession::onProxyDisconnected);

    m_setupTimer.setSingleShot(true);
    connect(&m_setupTimer, &QTimer::timeout, this, &TunnelSession::onSetupTimeout);
    // The timer starts before connectToHost, so the 30 s cover name lookup, the connection and the
    // proxy's answer.
    m_setupTimer.start(SetupTimeoutMs);
    m_proxy->connectToHost(m_options.proxyHost, m_options.proxyPort);
}

QString TunnelSession::target() const {
    // A host containing a colon is an IPv6 literal and gets brackets: "::1" with port 5432 gives
    // "[::1]:5432".
    const QString host =
        m_options.targetHost.contains(u':') ? u'[' + m_options.targetHost + u']' : m_options.targetHost;
    return host + u':' + QString::number(m_options.targetPort);
}

void TunnelSession::onProxyConnected() {
    QByteArray request = "CONNECT " + target().toUtf8() + " HTTP/1.1\r\nHost: " + target().toUtf8() + "\r\n";
    if (m_options.proxyAuth) {
        const QByteArray credentials = (m_options.proxyLogin + u':' + m_options.proxyPassword).toUtf8();
        // The Basic credentials are the login and password joined with a colon, encoded as UTF-8
        // and then as Base64.
        request += "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    request += "\r\n";
    m_proxy->write(request);
}

void TunnelSession::onProxyReadyRead() {
    // Until the tunnel is open, every byte from the proxy belongs to its answer; afterwards, all
    // bytes go to the client.
    if (!m_established && !readProxyAnswer())
        return;
    pumpDown();
}

// Reads the proxy's answer to CONNECT; true once the tunnel is open.
bool TunnelSession::readProxyAnswer() {
    // The answer may arrive in pieces, so it is gathered in m_answer until the head is complete.
    m_answer += m_proxy->readAll();
    const qsizetype end = m_answer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_answer.size() > MaxAnswerHead)
            fail(QStringLiteral("the proxy's answer to CONNECT is not HTTP"));
        return false;
    }
    const QByteArray statusLine = m_answer.left(m_answer.indexOf("\r\n"));
    const QList<QByteArray> parts = statusLine.split(' ');
    // The status is the second blank-separated word when the first starts with "HTTP/1.".
    // "HTTP/1.1 200 Connection established" gives 200, while a one-word line or another protocol
    // gives 0 and is refused.
    const int status = parts.size() >= 2 && parts[0].startsWith("HTTP/1.") ? parts[1].toInt() : 0;
    if (status < 200 || status > 299) {
        QString why = QStringLiteral("the proxy %1:%2 refused the tunnel to %3: %4")
                          .arg(m_options.proxyHost)
                          .arg(m_options.proxyPort)
                          .arg(target(), escapedForLog(statusLine.left(200)));
        if (status == 407 || status == 401)
            why += m_options.proxyAuth ? QStringLiteral(" (the proxy login or password is wrong)")
                                       : QStringLiteral(" (the proxy wants a login)");
        fail(why);
        return false;
    }
    // Bytes after the head already belong to the target's stream, so they reach the client before
    // anything else.
    const QByteArray early = m_answer.mid(end + 4);
    m_answer.clear();
    m_established = true;
    m_setupTimer.stop();
    relayLog(QStringLiteral("connection %1: tunnel to %2 open").arg(m_id).arg(target()));
    if (!early.isEmpty()) {
        m_client->write(early);
        m_down += early.size();
    }
    // Client data that arrived during setup is passed on now, and so is an end of input the client
    // gave meanwhile.
    pumpUp();
    return true;
}

// Client to target, as far as the target side takes it.
void TunnelSession::pumpUp() {
    if (!m_established || m_targetWriteShut || m_proxy->state() != QAbstractSocket::ConnectedState)
        return;
    while (m_client->bytesAvailable() > 0 && m_proxy->bytesToWrite() < MaxPending) {
        const QByteArray chunk = m_client->read(ChunkSize);
        m_proxy->write(chunk);
        m_up += chunk.size();
    }
    passEndToTarget();
}

// Target to client, as far as the client side takes it.
void TunnelSession::pumpDown() {
    if (m_client->isClosed())
        return;
    while (m_proxy->bytesAvailable() > 0 && m_client->bytesToWrite() < MaxPending) {
        const QByteArray chunk = m_proxy->read(ChunkSize);
        m_client->write(chunk);
        m_down += chunk.size();
    }
}

// Once the client has stopped sending and all it sent is on its way, the target is told so too.
void TunnelSession::passEndToTarget() {
    // All of these must hold: the client has ended, every byte read from it has been handed to the
    // proxy socket, and the tunnel is open and not yet shut.
    if (!m_client->atEnd() || m_client->bytesAvailable() > 0 || m_targetWriteShut || !m_established ||
        m_proxy->state() != QAbstractSocket::ConnectedState)
        return;
    // A shutdown while data is still queued would cut that data off, so the queue is pushed out
    // first.
    if (m_proxy->bytesToWrite() > 0 && !m_proxy->flush())
        return;
    if (m_proxy->bytesToWrite() > 0)
        return; // again after the next bytesWritten
    // The flag is set before the call, so the shutdown happens at most once and pumpUp sends
    // nothing afterwards.
    m_targetWriteShut = true;
    shutdownSocketWrite(m_proxy->socketDescriptor());
}

void TunnelSession::onClientFinished() {
    if (!m_established)
        return; // passed on once the tunnel is open
    pumpUp();
}

void TunnelSession::onClientClosed(const QString& error) {
    if (!error.isEmpty())
        relayLog(QStringLiteral("connection %1: client side: %2").arg(m_id).arg(error));
    // After a failure or after setup the timer is already stopped.
    if (!m_established && !m_failed)
        m_setupTimer.stop();
    closeProxy();
    finishWhenClosed();
}

void TunnelSession::onSetupTimeout() {
    fail(QStringLiteral("no tunnel to %1 through the proxy %2:%3 after %4 s")
             .arg(target(), m_options.proxyHost)
             .arg(m_options.proxyPort)
             .arg(SetupTimeoutMs / 1000));
}

void TunnelSession::onProxyError() {
    if (m_proxy->error() == QAbstractSocket::RemoteHostClosedError)
        return; // an ordinary close, handled by onProxyDisconnected
    if (!m_established) {
        fail(QStringLiteral("cannot reach the proxy %1:%2: %3")
                 .arg(m_options.proxyHost)
                 .arg(m_options.proxyPort)
                 .arg(m_proxy->errorString()));
        return;
    }
    relayLog(QStringLiteral("connection %1: target side: %2").arg(m_id).arg(m_proxy->errorString()));
    onProxyDisconnected();
}

void TunnelSession::onProxyDisconnected() {
    // Before setup, a close is a failure. Once fail has run, a close only completes the teardown
    // below, which is how a failed session reaches deletion.
    if (!m_established && !m_failed) {
        fail(QStringLiteral("the proxy %1:%2 closed the connection without opening the tunnel to %3")
                 .arg(m_options.proxyHost)
                 .arg(m_options.proxyPort)
                 .arg(target()));
        return;
    }
    if (m_established && !m_client->isClosed()) {
        // What the target sent last goes to the client in full before it is closed.
        while (m_proxy->bytesAvailable() > 0) {
            const QByteArray chunk = m_proxy->read(ChunkSize);
            m_client->write(chunk);
            m_down += chunk.size();
        }
        // After a failure, fail has already logged the reason, so no closing line is written.
        if (!m_failed)
            relayLog(QStringLiteral("connection %1: the target closed (%2 bytes up, %3 bytes down)")
                         .arg(m_id)
                         .arg(m_up)
                         .arg(m_down));
    }
    m_client->closeAfterWriting();
    finishWhenClosed();
}

void TunnelSession::fail(const QString& why) {
    // Only the first failure is logged and acted on; a later one, such as a timeout after a
    // refused answer, does nothing.
    if (m_failed)
        return;
    m_failed = true;
    m_setupTimer.stop();
    relayLog(QStringLiteral("connection %1: %2").arg(m_id).arg(why));
    closeProxy();
    m_client->closeAfterWriting();
    finishWhenClosed();
}

void TunnelSession::closeProxy() {
    // A connected socket is closed gracefully. Any other state besides unconnected, including a
    // lookup, a connection in progress or a close already under way, is cut off at once.
    switch (m_proxy->state()) {
    case QAbstractSocket::UnconnectedState:
        break;
    case QAbstractSocket::ConnectedState:
        m_proxy->disconnectFromHost(); // sends what is still pending first
        break;
    default:
        m_proxy->abort();
        break;
    }
}

void TunnelSession::finishWhenClosed() {
    // deleteLater defers deletion to the event loop, so the slot that called this finishes on a
    // live object.
    if (m_client->isClosed() && m_proxy->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
