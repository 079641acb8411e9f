#include "HttpConnection.h"

#include "ScriptRegistry.h"
#include "ServerLog.h"

#include <QTcpSocket>

#include <exception>

HttpConnection::HttpConnection(QTcpSocket* socket, const ScriptRegistry& scripts, qint64 maxBodySize,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_scripts(scripts), m_parser(maxBodySize) {
    m_socket->setParent(this);
    m_peer = m_socket->peerAddress().toString();
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &HttpConnection::close);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_idle.start();
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void HttpConnection::onReadyRead() {
    if (m_closing)
        return;
    m_idle.start();
    HttpRequestParser::State state = m_parser.feed(m_socket->readAll());
    while (true) {
        if (state == HttpRequestParser::State::Invalid) {
            logLine(
                QStringLiteral("%1 bad request: %2").arg(m_peer, QString::fromUtf8(m_parser.errorText())));
            send(HttpResponse::text(m_parser.errorStatus(), m_parser.errorText() + '\n'), false);
            return;
        }
        if (state == HttpRequestParser::State::Incomplete) {
            if (m_parser.waitsForContinue()) {
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                m_parser.continueSent();
            }
            return;
        }
        HttpRequest request = m_parser.takeRequest();
        request.peer = m_socket->peerAddress();
        const HttpResponse response = dispatch(request);
        logLine(QStringLiteral("%1 %2 %3 %4 %5 bytes")
                    .arg(m_peer, QString::fromLatin1(request.method), request.path)
                    .arg(response.status)
                    .arg(response.body.size()));
        const bool keepAlive = request.keepAlive();
        send(response, keepAlive);
        if (!keepAlive)
            return;
        state = m_parser.feed({});
    }
}

HttpResponse HttpConnection::dispatch(const HttpRequest& request) {
    PortalScript* script = m_scripts.find(request.path);
    if (!script)
        return HttpResponse::text(404, "not found\n");
    try {
        return script->handle(request);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("%1 %2 failed: %3").arg(m_peer, request.path, QString::fromUtf8(e.what())));
        return HttpResponse::text(500, "internal error\n");
    }
}

void HttpConnection::send(const HttpResponse& response, bool keepAlive) {
    m_socket->write(response.serialize(keepAlive));
    if (!keepAlive)
        close();
}

void HttpConnection::close() {
    if (m_closing)
        return;
    m_closing = true;
    m_idle.stop();
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
