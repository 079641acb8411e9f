/*
 * Runs one GET through a given QNetworkAccessManager and reports the outcome once through
 * finished(bool). startToFile or startToMemory pick the sink and call start. start checks the
 * scheme, sends the request with a stall timeout and a redirect cap, and arms an optional
 * whole-transfer timer. readyRead feeds store, which writes or appends each chunk and checks the
 * limits. fail keeps the first reason and aborts the reply, whose finished signal then runs
 * finish: it drains the remaining bytes, turns a network error or non-2xx status into a failure,
 * then removes the file or empties the data on failure and emits finished.
 */
#include "HttpGet.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr int MaxRedirects = 10;
// A transfer that moves no data for this long is given up.
constexpr int StallTimeoutMs = 60000;

bool isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Why a reply failed, in a few words for the log.
QString replyFailure(const QNetworkReply& reply, int status) {
    // fail() records its own reason before it aborts, and finish() only calls this when nothing
    // has failed yet. So a cancel or timeout error seen here is described as the stall timeout.
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return QStringLiteral("HTTP status %1").arg(status);
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("no data for %1 s").arg(StallTimeoutMs / 1000);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS: ") + reply.errorString();
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("redirect refused: ") + reply.errorString();
    default:
        // For other errors, an HTTP status the server sent is preferred over Qt's text.
        if (status > 0)
            return QStringLiteral("HTTP status %1").arg(status);
        return reply.errorString();
    }
}

} // namespace

HttpGet::HttpGet(QNetworkAccessManager* network, QObject* parent) : QObject(parent), m_network(network) {}

// Disconnecting first keeps the abort from running finish() on an object that is being destroyed.
HttpGet::~HttpGet() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpGet::startToFile(const QUrl& url, const QString& filePath) {
    m_toFile = true;
    m_file.setFileName(filePath);
    // A leftover of an earlier run is removed (a link is removed, not followed); the file is then
    // created anew and exclusively, so nothing placed there in between is written through.
    if (QFileInfo(filePath).isSymLink() || QFileInfo::exists(filePath))
        QFile::remove(filePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_reason = QStringLiteral("can't create ") + QFileInfo(filePath).fileName();
        // Emitted from the event loop, so the result arrives after startToFile returns, as a
        // network result would.
        QTimer::singleShot(0, this, [this] { emit finished(false); });
        return;
    }
    start(url);
}

void HttpGet::startToMemory(const QUrl& url, qint64 maxBytes) {
    m_sizeLimit = 0;
    m_toFile = false;
    m_maxBytes = maxBytes;
    m_data.clear();
    start(url);
}

void HttpGet::start(const QUrl& url) {
    // Clears the per-transfer state, so one HttpGet can run several transfers in turn.
    m_failed = false;
    m_written = 0;
    m_reason.clear();
    if (!isHttpUrl(url)) {
        // With no reply, fail() only records the reason, and finish() then emits finished(false).
        QTimer::singleShot(0, this, [this] {
            fail(QStringLiteral("not an HTTP or HTTPS address"));
            finish();
        });
        return;
    }
    QNetworkRequest request(url);
    // This policy refuses a redirect from HTTPS to HTTP, which surfaces as InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(StallTimeoutMs);
    m_reply = m_network->get(request);
    // The timer belongs to this object and is deleted once finished is emitted. If it fires first,
    // fail() aborts the reply, and the reply's finished signal brings finish().
    if (m_timeLimitMs > 0) {
        auto* limit = new QTimer(this);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("time limit of %1 s reached").arg(m_timeLimitMs / 1000)); });
        connect(this, &HttpGet::finished, limit, &QObject::deleteLater);
        limit->start(std::chrono::milliseconds(m_timeLimitMs));
    }
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpGet::store);
    connect(m_reply, &QNetworkReply::finished, this, &HttpGet::finish);
}

void HttpGet::store() {
    if (m_failed || !m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_toFile) {
        // For example, with a limit of 1000, 900 bytes written and a 200-byte chunk: 1100 > 1000,
        // so the transfer fails before the chunk is written.
        if (m_sizeLimit > 0 && m_written + chunk.size() > m_sizeLimit)
            fail(QStringLiteral("larger than the size limit of %1 bytes").arg(m_sizeLimit));
        else if (m_file.write(chunk) != chunk.size())
            fail(QStringLiteral("can't write the file"));
        else
            m_written += chunk.size();
    } else if (m_data.size() + chunk.size() > m_maxBytes) {
        fail(QStringLiteral("larger than %1 bytes").arg(m_maxBytes));
    } else {
        m_data.append(chunk);
    }
}

void HttpGet::fail(const QString& reason) {
    // Only the first reason is kept, so the cancel caused by the abort does not overwrite it.
    if (!m_failed)
        m_reason = reason;
    m_failed = true;
    if (m_reply)
        m_reply->abort();
}

void HttpGet::finish() {
    if (m_reply) {
        // Drains bytes that arrived after the last readyRead before the status is judged. Status
        // is 0 when no HTTP response came, which falls outside 200–299.
        store();
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!m_failed && (m_reply->error() != QNetworkReply::NoError || status < 200 || status > 299))
            fail(replyFailure(*m_reply, status));
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_toFile) {
        // A failed flush also fails the transfer, so the incomplete file is removed below.
        if (!m_file.flush())
            m_failed = true;
        m_file.close();
        if (m_failed)
            m_file.remove();
    }
    // After any failure data() is empty and never holds a partial body.
    if (m_failed)
        m_data.clear();
    emit finished(!m_failed);
}
