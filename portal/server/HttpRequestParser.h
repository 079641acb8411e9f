// Reads HTTP/1.x requests from the bytes of one connection, one request after the other.
#pragma once

#include "HttpRequest.h"

class HttpRequestParser {
public:
    enum class State { Incomplete, Complete, Invalid };

    explicit HttpRequestParser(qint64 maxBodySize) : m_maxBodySize(maxBodySize) {}

    // Adds received bytes and parses as far as they go.
    State feed(const QByteArray& data);
    // The parsed request; the parser goes on with the bytes after it. Call feed({}) to parse them.
    HttpRequest takeRequest();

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

    qint64 m_maxBodySize;
    QByteArray m_buffer;
    HttpRequest m_request;
    bool m_headParsed = false;
    bool m_expectContinue = false;
    qint64 m_bodySize = 0;
    State m_state = State::Incomplete;
    int m_errorStatus = 400;
    QByteArray m_errorText;
};
