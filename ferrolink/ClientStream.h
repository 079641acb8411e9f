// The client's side of a relayed connection, over its native socket so that each direction ends
// on its own: a client may stop sending (half-close) and still read the reply. (QTcpSocket closes
// both directions as soon as the peer stops sending.)
#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

class ClientStream : public QObject {
    Q_OBJECT
public:
    // Takes over a connected TCP socket descriptor.
    ClientStream(qintptr descriptor, qint64 readBufferSize, QObject* parent);
    ~ClientStream() override;

    qint64 bytesAvailable() const { return m_in.size(); }
    QByteArray read(qint64 maxSize);
    void write(const QByteArray& data);
    qint64 bytesToWrite() const { return m_out.size(); }

    // True once the client has stopped sending.
    bool atEnd() const { return m_atEnd; }
    bool isClosed() const { return m_descriptor < 0; }

    // Ends the direction towards the client once everything written has been sent; the client's
    // own direction stays open.
    void shutdownWrite();
    // Closes the connection once everything written has been sent.
    void closeAfterWriting();
    void abort();

signals:
    void readyRead();
    // The client will send nothing more.
    void readFinished();
    void bytesWritten();
    // The connection is closed; error is empty after an orderly close.
    void closed(const QString& error);

private:
    void onReadable();
    void onWritable();
    void updateNotifiers();
    void finishWriting();
    void closeWithError(const QString& error);

    qintptr m_descriptor;
    qint64 m_readBufferSize;
    QSocketNotifier* m_readNotifier;
    QSocketNotifier* m_writeNotifier;
    QByteArray m_in;
    QByteArray m_out;
    bool m_atEnd = false;
    bool m_shutdownPending = false;
    bool m_writeShut = false;
    bool m_closePending = false;
};

// Ends the sending direction of a native TCP socket descriptor (the other side reads its end).
void shutdownSocketWrite(qintptr descriptor);
