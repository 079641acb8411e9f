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

} // namespace

HttpGet::HttpGet(QNetworkAccessManager* network, QObject* parent) : QObject(parent), m_network(network) {}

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
        QTimer::singleShot(0, this, [this] { emit finished(false); });
        return;
    }
    start(url);
}

void HttpGet::startToMemory(const QUrl& url, qint64 maxBytes) {
    m_toFile = false;
    m_maxBytes = maxBytes;
    m_data.clear();
    start(url);
}

void HttpGet::start(const QUrl& url) {
    m_failed = false;
    if (!isHttpUrl(url)) {
        QTimer::singleShot(0, this, [this] {
            fail();
            finish();
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(StallTimeoutMs);
    m_reply = m_network->get(request);
    if (m_timeLimitMs > 0) {
        auto* limit = new QTimer(this);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, this, &HttpGet::fail);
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
        if (m_file.write(chunk) != chunk.size())
            fail();
    } else if (m_data.size() + chunk.size() > m_maxBytes) {
        fail();
    } else {
        m_data.append(chunk);
    }
}

void HttpGet::fail() {
    m_failed = true;
    if (m_reply)
        m_reply->abort();
}

void HttpGet::finish() {
    if (m_reply) {
        store();
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
            m_failed = true;
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_toFile) {
        if (!m_file.flush())
            m_failed = true;
        m_file.close();
        if (m_failed)
            m_file.remove();
    }
    if (m_failed)
        m_data.clear();
    emit finished(!m_failed);
}
