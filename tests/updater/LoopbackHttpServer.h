#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 for tests: serves fixed bodies and redirects by path,
// answers 404 for everything else and remembers the paths asked for. Given a TLS configuration
// it speaks HTTPS.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject* parent = nullptr);
    explicit LoopbackHttpServer(const QSslConfiguration& tls, QObject* parent = nullptr);

    bool listen();
    QUrl url(const QString& path) const;

    void serve(const QString& path, const QByteArray& body);
    void redirect(const QString& path, const QString& location);
    void remove(const QString& path);
    // Answers the path with a large body of which it sends one byte every interval, for ever.
    void trickle(const QString& path, int intervalMs);

    QStringList requestedPaths() const { return m_requested; }

private:
    struct Route {
        int status = 200;
        QByteArray body;
        QByteArray location;
        int trickleMs = 0;
    };

    void acceptAll();
    void answer(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, Route> m_routes;
    QStringList m_requested;
};
