// One client connection of the server: reads requests, hands each to its script, writes the
// responses. One response is in flight at a time: while it goes out (a file streamed from disk, or
// more bytes waiting than the high-water mark) no further request is read, so a client that sends
// requests without reading the answers holds little memory. Each phase of a request has a deadline
// (see PortalConfig): a client that trickles its head or body, or stops reading, is closed.
#pragma once

#include "HttpRequestParser.h"
#include "HttpResponse.h"
#include "PortalConfig.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QFile;
class QTcpSocket;
class ScriptRegistry;

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, const ScriptRegistry& scripts, const PortalConfig& config,
                   QObject* parent);
    ~HttpConnection() override;

    // Bytes read from the socket ahead of the parser, and bytes of a response queued for the socket
    // before the next piece of a file is read or the next request is served.
    static constexpr qint64 ReadBufferSize = 64 * 1024;
    static constexpr qint64 HighWater = 256 * 1024;
    static constexpr qint64 FilePiece = 64 * 1024;

private:
    enum class Phase { Idle, Head, Body, Sending };

    void onReadyRead();
    void serve(const QByteArray& received);
    void onBytesWritten();
    void onDeadline();
    HttpResponse dispatch(const HttpRequest& request);
    void send(const HttpResponse& response, bool keepAlive);
    void pumpFile();
    void afterWrite();
    qint64 queuedBytes() const;
    bool busy() const;
    void enter(Phase phase, bool restart = false);
    void close();
    void abort();

    QTcpSocket* m_socket;
    const ScriptRegistry& m_scripts;
    const PortalConfig& m_config;
    HttpRequestParser m_parser;
    QTimer m_deadline;
    Phase m_phase = Phase::Idle;
    QString m_peer;
    std::shared_ptr<QFile> m_file; // the file of the response going out
    qint64 m_fileLeft = 0;
    bool m_keepAlive = true;
    bool m_closing = false;
};
