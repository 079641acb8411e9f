/*
 * A test HTTP server on the loopback address, plain or TLS depending on the constructor. Both
 * constructors route new connections to acceptAll, which hooks every socket's reads to answer and
 * deletes the socket once it disconnects. Routes kept in m_routes by serve, redirect, trickle and
 * remove decide each reply; answer also appends every path it parses to m_requested. Call listen
 * before url, because the port is only known after listening.
 */
#include "LoopbackHttpServer.h"

#include <QSslServer>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent), m_server(std::make_unique<QTcpServer>()) {
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::acceptAll);
}

LoopbackHttpServer::LoopbackHttpServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), m_tls(true) {
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::acceptAll);
}

void LoopbackHttpServer::acceptAll() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The lambda captures the raw socket; its connection ends when the socket is deleted on
        // disconnect.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // readyRead fires only for data that arrives later, so bytes already buffered are answered
        // at once instead of waiting.
        if (socket->bytesAvailable() > 0)
            answer(socket);
    }
}

bool LoopbackHttpServer::listen() {
    // Port 0 makes the system choose a free port, which url then reads back through serverPort.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort())
                    .arg(path));
}

void LoopbackHttpServer::serve(const QString& path, const QByteArray& body) {
    m_routes.insert(path, Route{200, body, QByteArray()});
}

void LoopbackHttpServer::redirect(const QString& path, const QString& location) {
    m_routes.insert(path, Route{302, QByteArray(), location.toUtf8()});
}

void LoopbackHttpServer::trickle(const QString& path, int intervalMs) {
    m_routes.insert(path, Route{200, QByteArray(), QByteArray(), intervalMs});
}

void LoopbackHttpServer::remove(const QString& path) {
    m_routes.remove(path);
}

void LoopbackHttpServer::answer(QTcpSocket* socket) {
    // Partial reads are kept in a dynamic property of the socket and joined until the blank line
    // that ends the headers. Any request body is ignored.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /a HTTP/1.1" gives the path "/a". A request line without a second word gives an empty
    // path, which is still recorded and answered 404.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString();
    m_requested.append(path);

    const auto found = m_routes.constFind(path);
    Route route = found != m_routes.constEnd() ? *found : Route{404, QByteArrayLiteral("not found"), {}, 0};
    if (route.trickleMs > 0) {
        // Announces 100000000 bytes but sends one "x" per interval. The timer is parented to the
        // socket, so it goes away with the socket, and the connection is never closed from this
        // side.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n"
                      "Content-Type: application/octet-stream\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(route.trickleMs);
        return;
    }
    // For example, a 302 route gives "HTTP/1.1 302 Found", Content-Length 0 and then its Location
    // header. Any status other than 200 or 302 is labelled Not Found.
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) +
                       (route.status == 200   ? " OK"
                        : route.status == 302 ? " Found"
                                              : " Not Found") +
                       "\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                       "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    if (!route.location.isEmpty())
        reply += "Location: " + route.location + "\r\n";
    reply += "\r\n" + route.body;
    socket->write(reply);
    socket->disconnectFromHost();
}
