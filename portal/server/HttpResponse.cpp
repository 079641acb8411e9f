/*
 * Builds responses and writes their wire form: the body is either bytes in memory or an open file
 * streamed by the connection, and serializeHead puts Content-Length from contentLength() and the
 * Connection choice into the head.
 */
#include "HttpResponse.h"

#include <QFile>

HttpResponse HttpResponse::text(int status, const QByteArray& body) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

HttpResponse HttpResponse::fromFile(std::shared_ptr<QFile> file, const QByteArray& contentType) {
    HttpResponse r;
    r.contentType = contentType;
    // The size is taken once here, so Content-Length stays fixed even if the file changes
    // afterwards.
    r.fileSize = file->size();
    r.file = std::move(file);
    return r;
}

QByteArray HttpResponse::reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // A status not listed still gets a syntactically valid status line.
    default:
        return "Status";
    }
}

QByteArray HttpResponse::serializeHead(bool keepAlive) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Server: Domarix-portal\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    for (const auto& h : headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(contentLength()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    return out;
}

QByteArray HttpResponse::serialize(bool keepAlive) const {
    return serializeHead(keepAlive) + body;
}
