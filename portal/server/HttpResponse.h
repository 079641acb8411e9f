// One HTTP response of the server.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>

class QFile;

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers
    QByteArray body;
    // A file sent as the body instead, read from disk piece by piece while it goes out.
    std::shared_ptr<QFile> file;
    qint64 fileSize = 0;

    static HttpResponse text(int status, const QByteArray& body);
    // The content of an open file.
    static HttpResponse fromFile(std::shared_ptr<QFile> file, const QByteArray& contentType);

    qint64 contentLength() const { return file ? fileSize : body.size(); }
    // The head on the wire, with Content-Length and Connection headers.
    QByteArray serializeHead(bool keepAlive) const;
    // Head and in-memory body.
    QByteArray serialize(bool keepAlive) const;
    static QByteArray reasonPhrase(int status);
};
