/*
 * Every request this manager makes passes through createRequest. It copies the request and fills
 * in Accept and User-Agent only where the caller left them unset. Over https it enforces TLS 1.2
 * or later with peer verification, replacing the trusted authorities when m_authorities is set.
 */
#include "PortalHttpClient.h"

#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <memory>

TPortalHttpClient::TPortalHttpClient(BytesSent bytesSent, QObject* parent)
    : QNetworkAccessManager(parent), m_bytesSent(std::move(bytesSent)) {}

QNetworkReply* TPortalHttpClient::createRequest(Operation op, const QNetworkRequest& request,
                                                QIODevice* outgoingData) {
    QNetworkRequest portalRequest(request);
    if (!portalRequest.hasRawHeader("Accept"))
        portalRequest.setRawHeader("Accept", Accept);
    if (!portalRequest.header(QNetworkRequest::UserAgentHeader).isValid())
        portalRequest.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgent));
    // The scheme is compared without regard to case, so 'HTTPS' gets the same settings.
    if (portalRequest.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = portalRequest.sslConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_authorities.isEmpty())
            tls.setCaCertificates(m_authorities);
        portalRequest.setSslConfiguration(tls);
    }
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, portalRequest, outgoingData);
    if (m_bytesSent) {
        // uploadProgress reports totals: pass on what each report adds.
        auto reported = std::make_shared<qint64>(0);
        // Each reply has its own counter: totals of 4096, 8192 and 8192 pass on 4096, then 4096,
        // then nothing.
        connect(reply, &QNetworkReply::uploadProgress, this, [this, reported](qint64 sent, qint64) {
            if (sent > *reported) {
                m_bytesSent(sent - *reported);
                *reported = sent;
            }
        });
    }
    return reply;
}
