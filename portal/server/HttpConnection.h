// One client connection of the server: reads requests, hands each to its script, writes the responses.
#pragma once

#include "HttpRequestParser.h"
#include "HttpResponse.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;
class ScriptRegistry;

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, const ScriptRegistry& scripts, qint64 maxBodySize, QObject* parent);

    // A connection without a request in progress is closed after this long.
    static constexpr int IdleTimeoutMs = 30000;

private:
    void onReadyRead();
    HttpResponse dispatch(const HttpRequest& request);
    void send(const HttpResponse& response, bool keepAlive);
    void close();

    QTcpSocket* m_socket;
    const ScriptRegistry& m_scripts;
    HttpRequestParser m_parser;
    QTimer m_idle;
    QString m_peer;
    bool m_closing = false;
};
