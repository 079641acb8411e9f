/*
 * Keeps at most m_maxRunning preview requests in flight. Request queues a photo once per guid, and
 * StartNext moves items into m_running while there is room. Finished frees a slot, emits the
 * picture and calls StartNext again. idle fires whenever StartNext leaves both the queue and the
 * running set empty.
 */
#include "PhotoThumbLoader.h"

#include "PortalTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

TPhotoThumbLoader::TPhotoThumbLoader(int maxRunning, QObject* parent)
    : QObject(parent), m_maxRunning(std::max(1, maxRunning)) {}

TPhotoThumbLoader::~TPhotoThumbLoader() {
    const QList<QNetworkReply*> running = m_running.keys();
    m_running.clear();
    for (QNetworkReply* reply : running) {
        // Disconnected before abort so that a finished signal raised by aborting can't reach
        // Finished while the loader is being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TPhotoThumbLoader::Request(int albumId, const QString& guid) {
    if (m_asked.contains(guid))
        return;
    m_asked.insert(guid);
    m_queue.append({albumId, guid});
    StartNext();
}

void TPhotoThumbLoader::StartNext() {
    QNetworkAccessManager* http = TransferLink().http;
    while (!m_queue.isEmpty() && m_running.size() < m_maxRunning) {
        const Item item = m_queue.takeFirst();
        if (!http) {
            emit thumbReady(item.guid, QImage());
            continue;
        }
        QNetworkReply* reply = http->get(QNetworkRequest(QUrl(PhotoThumbUrl(item.albumId, item.guid))));
        m_running.insert(reply, item.guid);
        ++m_started;
        connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
    }
    if (m_queue.isEmpty() && m_running.isEmpty())
        emit idle();
}

void TPhotoThumbLoader::Finished(QNetworkReply* reply) {
    const QString guid = m_running.take(reply);
    reply->deleteLater();
    QImage picture;
    if (reply->error() == QNetworkReply::NoError)
        picture.loadFromData(reply->readAll(), "JPEG");
    emit thumbReady(guid, picture);
    StartNext();
}
