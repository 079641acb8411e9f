// Reads HTTP/1.x requests from the bytes of one connection, one request after the other. The body
// goes to a RequestBody (spooled to disk when large); bytes after it stay for the next request.
#pragma once

#include "HttpRequest.h"

#include <functional>

class RequestBody;

class HttpRequestParser {
public:
    enum class State { Incomplete, Complete, Invalid };

    explicit HttpRequestParser(qint64 maxBodySize);
    ~HttpRequestParser();

    // The largest body accepted for a request, asked once its head is read (e.g. by its path);
    // the maximum given to the constructor applies when this is not set.
    void setBodyLimit(std::function<qint64(const HttpRequest& head)> limit) {
        m_bodyLimit = std::move(limit);
    }

    // Adds received bytes and parses as far as they go.
    State feed(const QByteArray& data);
    // The parsed request; the parser goes on with the bytes after it. Call feed({}) to parse them.
    HttpRequest takeRequest();

    // Whether bytes of a request that is not complete yet have arrived, and whether its head is read.
    bool hasPartialRequest() const { return m_headParsed || !m_buffer.isEmpty(); }
    bool headParsed() const { return m_headParsed; }
    // The length of the body the parsed head announced.
    qint64 bodySize() const { return m_bodySize; }

    // True once the head of a request asking "Expect: 100-continue" is read and its body is pending.
    bool waitsForContinue() const { return m_headParsed && m_expectContinue; }
    void continueSent() { m_expectContinue = false; }

    // The status and text to answer an invalid request with.
    int errorStatus() const { return m_errorStatus; }
    QByteArray errorText() const { return m_errorText; }

    static constexpr qsizetype MaxHeadSize = 64 * 1024;

private:
    State fail(int status, const QByteArray& text);
    State parseHead(qsizetype headEnd, qsizetype separatorSize);
    State takeBody();

    qint64 m_maxBodySize;
    std::function<qint64(const HttpRequest&)> m_bodyLimit;
    QByteArray m_buffer;
    HttpRequest m_request;
    std::shared_ptr<RequestBody> m_body;
    bool m_headParsed = false;
    bool m_expectContinue = false;
    qint64 m_bodySize = 0;
    State m_state = State::Incomplete;
    int m_errorStatus = 400;
    QByteArray m_errorText;
};
