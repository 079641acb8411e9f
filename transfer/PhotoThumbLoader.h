#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkReply;

// Fetches photo previews from the portal in the background, a few requests at a time, through the
// transfer link's HTTP client. Each preview is asked for once (a photo asked for again is ignored);
// `thumbReady` brings each picture as it arrives, or a null picture when it could not be read. All
// requests still running end when the loader is destroyed.
class TPhotoThumbLoader : public QObject {
    Q_OBJECT
public:
    explicit TPhotoThumbLoader(int maxRunning = 6, QObject* parent = nullptr);
    ~TPhotoThumbLoader() override;

    // Queues the preview of a photo.
    void Request(int albumId, const QString& guid);
    // Requests waiting or running.
    int Pending() const { return int(m_queue.size() + m_running.size()); }
    // Requests sent so far.
    int Started() const { return m_started; }

signals:
    void thumbReady(const QString& guid, const QImage& picture);
    // No request is waiting or running any more.
    void idle();

private:
    struct Item {
        int albumId = 0;
        QString guid;
    };
    void StartNext();
    void Finished(QNetworkReply* reply);

    int m_maxRunning;
    QList<Item> m_queue;
    QHash<QNetworkReply*, QString> m_running;
    QSet<QString> m_asked;
    int m_started = 0;
};
