/*
 * Drives one client socket through repeated cycles: received bytes go to the parser, each complete
 * request goes to its script, and the response is written, with a file body pumped in pieces as
 * the socket drains. While a file is streaming or more than HighWater bytes are queued, nothing
 * more is read or served; onBytesWritten resumes the file and then serves what waited. One timer
 * holds the deadline of the current phase. close ends gracefully after the queued bytes drain,
 * abort drops them, and both end in deleteLater.
 */
#include "HttpConnection.h"

#include "ScriptRegistry.h"
#include "ServerLog.h"

#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>

#include <exception>
#include <limits>

HttpConnection::HttpConnection(QTcpSocket* socket, const ScriptRegistry& scripts, const PortalConfig& config,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_scripts(scripts), m_config(config), m_parser(config.maxBodySize) {
    // Parenting the socket to this connection means deleting the connection also deletes the
    // socket.
    m_socket->setParent(this);
    // Unread bytes stay in the kernel beyond this, which holds the client back.
    m_socket->setReadBufferSize(ReadBufferSize);
    m_peer = m_socket->peerAddress().toString();
    // The body limit comes from the script at the request path, or SmallBodySize for an unknown
    // path; the parser still caps it at config.maxBodySize.
    m_parser.setBodyLimit([this](const HttpRequest& head) {
        const PortalScript* script = m_scripts.find(head.path);
        return script ? script->maxBodySize() : PortalScript::SmallBodySize;
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onDeadline);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    // Deletion on disconnect fires destroyed, which HttpServer uses to count this connection down.
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // The first request's head is due from the moment the client connected.
    m_phase = Phase::Head;
    m_deadline.start(m_config.headTimeoutMs);
    // Bytes that arrived before readyRead was connected would raise no further signal, so they are
    // served now.
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

HttpConnection::~HttpConnection() = default;

// For a TLS socket, encrypted bytes not yet sent also count as queued.
qint64 HttpConnection::queuedBytes() const {
    qint64 queued = m_socket->bytesToWrite();
    if (const auto* tls = qobject_cast<const QSslSocket*>(m_socket))
        queued += tls->encryptedBytesToWrite();
    return queued;
}

bool HttpConnection::busy() const {
    return m_file || queuedBytes() > HighWater;
}

// restart=true restarts the timer even when the phase is unchanged; without it, repeated calls for
// the same phase keep the original deadline.
void HttpConnection::enter(Phase phase, bool restart) {
    // A deadline runs from the start of its phase: bytes arriving within it do not extend it.
    if (phase == m_phase && !restart)
        return;
    m_phase = phase;
    switch (phase) {
    case Phase::Idle:
        m_deadline.start(m_config.idleTimeoutMs);
        break;
    case Phase::Head:
        m_deadline.start(m_config.headTimeoutMs);
        break;
    case Phase::Body:
        // A large body over a slow link gets the time its length needs at the least rate taken.
        m_deadline.start(
            int(qMin<qint64>(m_config.bodyTimeoutMs + m_parser.bodySize() * 1000 / m_config.minBodyRate,
                             std::numeric_limits<int>::max())));
        break;
    case Phase::Sending:
        m_deadline.start(m_config.bodyTimeoutMs);
        break;
    }
}

void HttpConnection::onReadyRead() {
    if (m_closing || busy())
        return;
    // At most ReadBufferSize bytes per call; the rest is picked up by the queued call below,
    // letting other events run in between.
    serve(m_socket->read(ReadBufferSize));
    // Whatever the socket kept while this connection was busy is read when it is not.
    if (!m_closing && !busy() && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

// Loops over pipelined requests already in the parser's buffer until one is incomplete, invalid,
// or the connection becomes busy or closing.
void HttpConnection::serve(const QByteArray& received) {
    HttpRequestParser::State state = m_parser.feed(received);
    while (!m_closing) {
        if (state == HttpRequestParser::State::Invalid) {
            logLine(
                QStringLiteral("%1 bad request: %2").arg(m_peer, QString::fromUtf8(m_parser.errorText())));
            // keepAlive=false, so the connection closes once the error response is written.
            send(HttpResponse::text(m_parser.errorStatus(), m_parser.errorText() + '\n'), false);
            return;
        }
        if (state == HttpRequestParser::State::Incomplete) {
            // The interim 100 Continue is written once; continueSent stops it being written again
            // on later incomplete feeds.
            if (m_parser.waitsForContinue()) {
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                m_parser.continueSent();
            }
            // A read head means the body is awaited, leftover bytes mean a head is, and no bytes
            // mean idle; enter without restart keeps a deadline already running for that phase.
            enter(m_parser.headParsed()          ? Phase::Body
                  : m_parser.hasPartialRequest() ? Phase::Head
                                                 : Phase::Idle);
            return;
        }
        HttpRequest request = m_parser.takeRequest();
        request.peer = m_socket->peerAddress();
        const HttpResponse response = dispatch(request);
        logLine(QStringLiteral("%1 %2 %3 %4 %5 bytes")
                    .arg(m_peer, QString::fromLatin1(request.method), request.path)
                    .arg(response.status)
                    .arg(response.contentLength()));
        send(response, request.keepAlive());
        // While busy, the remaining pipelined requests wait until onBytesWritten has drained the
        // response.
        if (m_closing || busy())
            return;
        // An empty feed parses bytes the parser already holds after the request just taken.
        state = m_parser.feed({});
    }
}

// A path with no script gets 404; an exception from a script is logged and answered 500, so the
// connection stays usable.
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
    // Kept for afterWrite and onBytesWritten, which decide after the last byte whether to close.
    m_keepAlive = keepAlive;
    if (response.file) {
        m_socket->write(response.serializeHead(keepAlive));
        m_file = response.file;
        m_fileLeft = response.fileSize;
        pumpFile();
    } else {
        m_socket->write(response.serialize(keepAlive));
    }
    afterWrite();
}

// Reads FilePiece (64 KiB) pieces only while less than HighWater is queued; bytesWritten calls
// back here for the next pieces, and the file is released once fileSize bytes are out.
void HttpConnection::pumpFile() {
    while (m_file && m_fileLeft > 0 && queuedBytes() < HighWater) {
        const QByteArray piece = m_file->read(qMin(FilePiece, m_fileLeft));
        // An empty read means an error or a file shorter than the size already sent in
        // Content-Length.
        if (piece.isEmpty()) {
            // The length is promised already: the client must see the response cut short.
            logLine(QStringLiteral("%1 cannot read %2: %3")
                        .arg(m_peer, m_file->fileName(), m_file->errorString()));
            abort();
            return;
        }
        m_socket->write(piece);
        m_fileLeft -= piece.size();
    }
    if (m_fileLeft == 0)
        m_file.reset();
}

// Busy means Sending with a restarted deadline, so each progress of the client's reading gives it
// a fresh bodyTimeoutMs; otherwise the connection closes or goes idle.
void HttpConnection::afterWrite() {
    if (m_closing)
        return;
    if (busy()) {
        enter(Phase::Sending, true);
        return;
    }
    if (!m_keepAlive) {
        close();
        return;
    }
    enter(Phase::Idle, true);
}

void HttpConnection::onBytesWritten() {
    // Write progress matters only while a response is still going out.
    if (m_closing || m_phase != Phase::Sending)
        return;
    if (m_file)
        pumpFile();
    afterWrite(); // progress: the client reads, so its deadline starts again
    if (m_closing || m_phase == Phase::Sending)
        return;
    // The response went out: serve what the client sent meanwhile.
    serve({});
    // Bytes the socket held back while busy are read now.
    if (!m_closing && !busy() && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void HttpConnection::onDeadline() {
    // When closing, the timer is the drain deadline set by close.
    if (m_closing) {
        abort(); // the last bytes were not taken in time
        return;
    }
    switch (m_phase) {
    case Phase::Idle:
        close();
        break;
    case Phase::Head:
    case Phase::Body:
        // A client that sent nothing of a request is closed without a 408.
        if (!m_parser.hasPartialRequest()) {
            close(); // connected and sent nothing
            break;
        }
        logLine(QStringLiteral("%1 request not received in time").arg(m_peer));
        send(HttpResponse::text(408, "request not received in time\n"), false);
        break;
    case Phase::Sending:
        logLine(QStringLiteral("%1 stopped reading the response").arg(m_peer));
        abort();
        break;
    }
}

// disconnectFromHost lets queued bytes go out first; if the socket is already unconnected there is
// nothing to wait for.
void HttpConnection::close() {
    if (m_closing)
        return;
    m_closing = true;
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_deadline.stop();
        deleteLater();
        return;
    }
    // Whatever is still queued must be taken by the client in time.
    m_deadline.start(m_config.bodyTimeoutMs);
}

// Unlike close, queued bytes are discarded and the socket drops at once.
void HttpConnection::abort() {
    m_closing = true;
    m_deadline.stop();
    m_file.reset();
    m_socket->abort();
    deleteLater();
}
