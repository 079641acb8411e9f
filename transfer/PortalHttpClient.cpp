#include "PortalHttpClient.h"

#include <QNetworkReply>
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
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, portalRequest, outgoingData);
    if (m_bytesSent) {
        // uploadProgress reports totals: pass on what each report adds.
        auto reported = std::make_shared<qint64>(0);
        connect(reply, &QNetworkReply::uploadProgress, this, [this, reported](qint64 sent, qint64) {
            if (sent > *reported) {
                m_bytesSent(sent - *reported);
                *reported = sent;
            }
        });
    }
    return reply;
}
