#include "TunnelSession.h"

#include "RelayLog.h"

#include <QTcpSocket>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
constexpr qint64 MaxPending = 1024 * 1024;
constexpr qint64 ReadBufferSize = 256 * 1024;
constexpr qsizetype MaxAnswerHead = 64 * 1024;

} // namespace

TunnelSession::TunnelSession(QTcpSocket* client, const RelayOptions& options, int id, QObject* parent)
    : QObject(parent), m_client(client), m_proxy(new QTcpSocket(this)), m_options(options), m_id(id) {
    m_client->setParent(this);
    m_client->setReadBufferSize(ReadBufferSize);
    m_proxy->setReadBufferSize(ReadBufferSize);

    connect(m_proxy, &QTcpSocket::connected, this, &TunnelSession::onProxyConnected);
    connect(m_proxy, &QTcpSocket::readyRead, this, &TunnelSession::onProxyReadyRead);
    connect(m_client, &QTcpSocket::readyRead, this, [this] {
        if (m_established)
            pump(m_client, m_proxy);
    });
    connect(m_proxy, &QTcpSocket::bytesWritten, this, [this] {
        if (m_established)
            pump(m_client, m_proxy);
    });
    connect(m_client, &QTcpSocket::bytesWritten, this, [this] {
        if (m_established)
            pump(m_proxy, m_client);
    });
    connect(m_proxy, &QTcpSocket::errorOccurred, this, [this] { onSocketError(m_proxy); });
    connect(m_client, &QTcpSocket::errorOccurred, this, [this] { onSocketError(m_client); });
    connect(m_proxy, &QTcpSocket::disconnected, this, [this] { onDisconnected(m_proxy); });
    connect(m_client, &QTcpSocket::disconnected, this, [this] { onDisconnected(m_client); });

    m_setupTimer.setSingleShot(true);
    connect(&m_setupTimer, &QTimer::timeout, this, &TunnelSession::onSetupTimeout);
    m_setupTimer.start(SetupTimeoutMs);
    m_proxy->connectToHost(m_options.proxyHost, m_options.proxyPort);
}

QString TunnelSession::target() const {
    const QString host =
        m_options.targetHost.contains(u':') ? u'[' + m_options.targetHost + u']' : m_options.targetHost;
    return host + u':' + QString::number(m_options.targetPort);
}

void TunnelSession::onProxyConnected() {
    QByteArray request = "CONNECT " + target().toUtf8() + " HTTP/1.1\r\nHost: " + target().toUtf8() + "\r\n";
    if (m_options.proxyAuth) {
        const QByteArray credentials = (m_options.proxyLogin + u':' + m_options.proxyPassword).toUtf8();
        request += "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    request += "\r\n";
    m_proxy->write(request);
}

void TunnelSession::onProxyReadyRead() {
    if (!m_established && !readProxyAnswer())
        return;
    pump(m_proxy, m_client);
}

// Reads the proxy's answer to CONNECT; true once the tunnel is open.
bool TunnelSession::readProxyAnswer() {
    m_answer += m_proxy->readAll();
    const qsizetype end = m_answer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_answer.size() > MaxAnswerHead)
            fail(QStringLiteral("the proxy's answer to CONNECT is not HTTP"));
        return false;
    }
    const QByteArray statusLine = m_answer.left(m_answer.indexOf("\r\n"));
    const QList<QByteArray> parts = statusLine.split(' ');
    const int status = parts.size() >= 2 && parts[0].startsWith("HTTP/1.") ? parts[1].toInt() : 0;
    if (status < 200 || status > 299) {
        QString why = QStringLiteral("the proxy %1:%2 refused the tunnel to %3: %4")
                          .arg(m_options.proxyHost)
                          .arg(m_options.proxyPort)
                          .arg(target(), QString::fromLatin1(statusLine.left(200)));
        if (status == 407 || status == 401)
            why += m_options.proxyAuth ? QStringLiteral(" (the proxy login or password is wrong)")
                                       : QStringLiteral(" (the proxy wants a login)");
        fail(why);
        return false;
    }
    const QByteArray early = m_answer.mid(end + 4);
    m_answer.clear();
    m_established = true;
    m_setupTimer.stop();
    relayLog(QStringLiteral("connection %1: tunnel to %2 open").arg(m_id).arg(target()));
    if (!early.isEmpty()) {
        m_client->write(early);
        m_down += early.size();
    }
    pump(m_client, m_proxy);
    return true;
}

void TunnelSession::pump(QTcpSocket* from, QTcpSocket* to) {
    if (to->state() != QAbstractSocket::ConnectedState)
        return;
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < MaxPending) {
        const QByteArray chunk = from->read(ChunkSize);
        if (chunk.isEmpty())
            break;
        to->write(chunk);
        (from == m_client ? m_up : m_down) += chunk.size();
    }
}

void TunnelSession::onSetupTimeout() {
    fail(QStringLiteral("no tunnel to %1 through the proxy %2:%3 after %4 s")
             .arg(target(), m_options.proxyHost)
             .arg(m_options.proxyPort)
             .arg(SetupTimeoutMs / 1000));
}

void TunnelSession::onSocketError(QTcpSocket* socket) {
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return; // an ordinary close, handled by onDisconnected
    if (socket == m_proxy && !m_established) {
        fail(QStringLiteral("cannot reach the proxy %1:%2: %3")
                 .arg(m_options.proxyHost)
                 .arg(m_options.proxyPort)
                 .arg(socket->errorString()));
        return;
    }
    relayLog(QStringLiteral("connection %1: %2 side: %3")
                 .arg(m_id)
                 .arg(socket == m_proxy ? QStringLiteral("target") : QStringLiteral("client"),
                      socket->errorString()));
    onDisconnected(socket);
}

void TunnelSession::onDisconnected(QTcpSocket* side) {
    if (!m_established && !m_failed && side == m_proxy) {
        fail(QStringLiteral("the proxy %1:%2 closed the connection without opening the tunnel to %3")
                 .arg(m_options.proxyHost)
                 .arg(m_options.proxyPort)
                 .arg(target()));
        return;
    }
    QTcpSocket* other = side == m_client ? m_proxy : m_client;
    if (m_established)
        pump(side, other); // what the closing side sent last
    if (m_established && !m_failed && side == m_proxy &&
        m_client->state() != QAbstractSocket::UnconnectedState)
        relayLog(QStringLiteral("connection %1: the target closed (%2 bytes up, %3 bytes down)")
                     .arg(m_id)
                     .arg(m_up)
                     .arg(m_down));
    closeSocket(other);
    finishWhenClosed();
}

void TunnelSession::fail(const QString& why) {
    if (m_failed)
        return;
    m_failed = true;
    m_setupTimer.stop();
    relayLog(QStringLiteral("connection %1: %2").arg(m_id).arg(why));
    closeSocket(m_proxy);
    closeSocket(m_client);
    finishWhenClosed();
}

void TunnelSession::closeSocket(QTcpSocket* socket) {
    switch (socket->state()) {
    case QAbstractSocket::UnconnectedState:
        break;
    case QAbstractSocket::ConnectedState:
        socket->disconnectFromHost(); // sends what is still pending first
        break;
    default:
        socket->abort();
        break;
    }
}

void TunnelSession::finishWhenClosed() {
    if (m_client->state() == QAbstractSocket::UnconnectedState &&
        m_proxy->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
