#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP or HTTPS GET, redirects followed, into a file or into memory. Succeeds exactly when
// the transfer completed with a 2xx status and everything could be stored; a failed transfer
// into a file removes the file again.
class HttpGet : public QObject {
    Q_OBJECT
public:
    explicit HttpGet(QNetworkAccessManager* network, QObject* parent = nullptr);
    ~HttpGet() override;

    // The longest time the whole transfer may take (ms; 0: no limit besides the stall timeout).
    // Takes effect for the transfers started afterwards.
    void setTimeLimit(qint64 ms) { m_timeLimitMs = ms; }
    // The most bytes a download into a file may bring (0: no limit).
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    // Downloads the URL into a new file; what stands at the path before is removed first.
    void startToFile(const QUrl& url, const QString& filePath);
    // Downloads the URL into memory; a body larger than maxBytes fails.
    void startToMemory(const QUrl& url, qint64 maxBytes);

    QByteArray data() const { return m_data; }
    // Why the last transfer failed, for the log: the time limit, the size limit, TLS, a refused
    // redirect, the HTTP status or the network's own text.
    const QString& failureReason() const { return m_reason; }

signals:
    void finished(bool ok);

private:
    void start(const QUrl& url);
    void store();
    void finish();
    void fail(const QString& reason);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QByteArray m_data;
    qint64 m_maxBytes = 0;
    qint64 m_timeLimitMs = 0;
    qint64 m_sizeLimit = 0;
    qint64 m_written = 0;
    QString m_reason;
    bool m_toFile = false;
    bool m_failed = false;
};
