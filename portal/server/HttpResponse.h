// One HTTP response of the server.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers
    QByteArray body;

    static HttpResponse text(int status, const QByteArray& body);

    // The bytes on the wire, with Content-Length and Connection headers.
    QByteArray serialize(bool keepAlive) const;
    static QByteArray reasonPhrase(int status);
};
