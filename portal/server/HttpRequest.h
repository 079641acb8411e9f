// One HTTP request as the server's scripts see it.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <memory>

class RequestBody;

struct HttpRequest {
    QByteArray method;                            // as sent, e.g. "POST"
    QByteArray target;                            // the request target as sent
    QString path;                                 // decoded path of the target, e.g. "/ap.php"
    QUrlQuery query;                              // the target's query
    QByteArray version;                           // e.g. "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in the order sent
    QByteArray body;                              // a view of bodyStorage for a spooled body
    std::shared_ptr<RequestBody> bodyStorage;     // keeps a spooled body readable
    QHostAddress peer;

    // The first header of that name (compared without case), or an empty array.
    QByteArray header(const QByteArray& name) const;
    // The media type of Content-Type without parameters, in lower case.
    QByteArray mediaType() const;
    // Whether the connection stays open after the response.
    bool keepAlive() const;
};
