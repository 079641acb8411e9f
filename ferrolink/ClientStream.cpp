/*
 * Wraps a native TCP descriptor as a non-blocking byte stream driven by two socket notifiers.
 * Incoming bytes collect in m_in up to the read buffer size, and outgoing bytes queue in m_out
 * until the socket takes them. updateNotifiers keeps reading enabled only while input has not
 * ended and m_in has room, and writing enabled only while m_out holds data. shutdownWrite and
 * closeAfterWriting only mark a pending action, and finishWriting carries it out once m_out is
 * empty. Abort or a hard socket error closes the descriptor and sets it to -1, which is what
 * isClosed tests.
 */
#include "ClientStream.h"

#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// This is the most bytes one recv or send call moves. Because the read loop checks the limit
// before each call, m_in can exceed the read buffer size by up to ChunkSize - 1 bytes.
constexpr qint64 ChunkSize = 64 * 1024;

#ifdef Q_OS_WIN
using NativeSocket = SOCKET;
constexpr int ShutdownWrite = SD_SEND;
constexpr int SendFlags = 0;
void setNonBlocking(qintptr s) {
    u_long on = 1;
    ioctlsocket(NativeSocket(s), FIONBIO, &on);
}
bool wouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
QString lastError() {
    return QStringLiteral("socket error %1").arg(WSAGetLastError());
}
void closeNative(qintptr s) {
    closesocket(NativeSocket(s));
}
#else
using NativeSocket = int;
constexpr int ShutdownWrite = SHUT_WR;
// MSG_NOSIGNAL keeps a send to a peer that has gone from raising SIGPIPE. The failure comes back
// as -1 instead.
constexpr int SendFlags = MSG_NOSIGNAL;
void setNonBlocking(qintptr s) {
    fcntl(int(s), F_SETFL, fcntl(int(s), F_GETFL) | O_NONBLOCK);
}
bool wouldBlock() {
    // EINTR is treated like would-block, so an interrupted call just ends the current pass until
    // the next notification.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
void closeNative(qintptr s) {
    ::close(int(s));
}
#endif

} // namespace

ClientStream::ClientStream(qintptr descriptor, qint64 readBufferSize, QObject* parent)
    : QObject(parent), m_descriptor(descriptor), m_readBufferSize(readBufferSize),
      m_readNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      m_writeNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)) {
    setNonBlocking(descriptor);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &ClientStream::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &ClientStream::onWritable);
    updateNotifiers();
}

ClientStream::~ClientStream() {
    abort();
}

QByteArray ClientStream::read(qint64 maxSize) {
    const QByteArray chunk = m_in.left(maxSize);
    m_in.remove(0, chunk.size());
    // Taking bytes out can bring m_in back under the limit, which re-enables the read notifier.
    updateNotifiers();
    return chunk;
}

void ClientStream::write(const QByteArray& data) {
    // Data written after a shutdown or close has been requested is dropped without notice.
    if (isClosed() || m_writeShut || m_shutdownPending || m_closePending)
        return;
    m_out += data;
    updateNotifiers();
}

void ClientStream::shutdownWrite() {
    if (isClosed() || m_writeShut)
        return;
    m_shutdownPending = true;
    if (m_out.isEmpty())
        finishWriting();
}

void ClientStream::closeAfterWriting() {
    if (isClosed())
        return;
    m_closePending = true;
    if (m_out.isEmpty())
        finishWriting();
}

void ClientStream::abort() {
    if (isClosed())
        return;
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    closeNative(m_descriptor);
    m_descriptor = -1;
}

void ClientStream::updateNotifiers() {
    if (isClosed())
        return;
    // Reading pauses while m_in is full, so a consumer that does not call read holds the client
    // back.
    m_readNotifier->setEnabled(!m_atEnd && m_in.size() < m_readBufferSize);
    m_writeNotifier->setEnabled(!m_out.isEmpty());
}

void ClientStream::onReadable() {
    if (isClosed())
        return;
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    bool got = false;
    while (m_in.size() < m_readBufferSize) {
        const auto n = ::recv(NativeSocket(m_descriptor), buffer.data(), int(buffer.size()), 0);
        if (n > 0) {
            m_in.append(buffer.constData(), n);
            got = true;
            continue;
        }
        // A zero from recv is the client's orderly end of sending. Only reading stops here; the
        // direction towards the client stays usable.
        if (n == 0) {
            m_atEnd = true;
        } else if (!wouldBlock()) {
            closeWithError(lastError());
            return;
        }
        break;
    }
    updateNotifiers();
    if (got)
        emit readyRead();
    // isClosed is checked again because a slot on readyRead may have aborted the stream.
    if (m_atEnd && !isClosed()) {
        m_readNotifier->setEnabled(false);
        emit readFinished();
    }
}

void ClientStream::onWritable() {
    if (isClosed())
        return;
    while (!m_out.isEmpty()) {
        const auto n = ::send(NativeSocket(m_descriptor), m_out.constData(),
                              int(qMin<qint64>(m_out.size(), ChunkSize)), SendFlags);
        if (n > 0) {
            m_out.remove(0, n);
            continue;
        }
        if (n < 0 && !wouldBlock()) {
            closeWithError(lastError());
            return;
        }
        break;
    }
    updateNotifiers();
    // This is emitted after every pass, even one that sent nothing because the socket would block.
    emit bytesWritten();
    if (m_out.isEmpty())
        finishWriting();
}

void ClientStream::finishWriting() {
    if (isClosed())
        return;
    // A pending close takes precedence over a pending shutdown, and closed then carries an empty
    // error.
    if (m_closePending) {
        abort();
        emit closed(QString());
        return;
    }
    if (m_shutdownPending && !m_writeShut) {
        m_writeShut = true;
        shutdownSocketWrite(m_descriptor);
    }
}

void ClientStream::closeWithError(const QString& error) {
    abort();
    emit closed(error);
}

void shutdownSocketWrite(qintptr descriptor) {
    ::shutdown(NativeSocket(descriptor), ShutdownWrite);
}
