/*
 * Reads the request's headers: lookups lower-case the wanted name because stored names are lower
 * case, and only HTTP/1.1 keeps the connection open.
 */
#include "HttpRequest.h"

QByteArray HttpRequest::header(const QByteArray& name) const {
    const QByteArray wanted = name.toLower();
    for (const auto& h : headers) {
        if (h.first == wanted)
            return h.second;
    }
    return {};
}

QByteArray HttpRequest::mediaType() const {
    QByteArray type = header("content-type");
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed().toLower();
}

bool HttpRequest::keepAlive() const {
    const QByteArray connection = header("connection").toLower();
    // Any Connection value containing "close" ends the connection; HTTP/1.0 always closes.
    if (version == "HTTP/1.1")
        return !connection.contains("close");
    return false;
}
