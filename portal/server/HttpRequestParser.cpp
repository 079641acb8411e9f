/*
 * Parses requests incrementally: feed appends bytes, finds the end of the head, parses it once,
 * then moves body bytes into a RequestBody until Content-Length is reached. Once Complete or
 * Invalid, feed returns that state unchanged until takeRequest resets the parser. Bytes after a
 * body stay in the buffer for the next request.
 */
#include "HttpRequestParser.h"

#include "RequestBody.h"

#include <QUrl>

namespace {

bool isToken(const QByteArray& s) {
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        // Rejects separators, space, control bytes and bytes outside printable ASCII, so methods
        // and header names are plain tokens.
        if (c <= ' ' || c >= 127 || QByteArray("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

} // namespace

HttpRequestParser::HttpRequestParser(qint64 maxBodySize) : m_maxBodySize(maxBodySize) {}

HttpRequestParser::~HttpRequestParser() = default;

HttpRequestParser::State HttpRequestParser::fail(int status, const QByteArray& text) {
    m_errorStatus = status;
    m_errorText = text;
    m_state = State::Invalid;
    return m_state;
}

HttpRequestParser::State HttpRequestParser::feed(const QByteArray& data) {
    if (m_state != State::Incomplete)
        return m_state;
    m_buffer += data;
    if (!m_headParsed) {
        // Both terminators are searched and the earlier wins: "GET / HTTP/1.1\n\n" has no CRLF
        // pair and ends at the LF pair, separator 2.
        const qsizetype crlf = m_buffer.indexOf("\r\n\r\n");
        const qsizetype lf = m_buffer.indexOf("\n\n");
        qsizetype headEnd = -1;
        qsizetype separator = 0;
        if (crlf >= 0 && (lf < 0 || crlf < lf)) {
            headEnd = crlf;
            separator = 4;
        } else if (lf >= 0) {
            headEnd = lf;
            separator = 2;
        }
        if (headEnd < 0) {
            // With no head end yet, a buffer over MaxHeadSize (64 KiB) can never yield an
            // acceptable head.
            if (m_buffer.size() > MaxHeadSize)
                return fail(431, "request head too large");
            return m_state;
        }
        if (headEnd > MaxHeadSize)
            return fail(431, "request head too large");
        if (parseHead(headEnd, separator) == State::Invalid)
            return m_state;
    }
    return takeBody();
}

HttpRequestParser::State HttpRequestParser::takeBody() {
    // m_body exists here because parseHead created it; with no Content-Length, wanted is 0 and the
    // request completes at once.
    const qint64 wanted = m_bodySize - m_body->size();
    if (wanted > 0 && !m_buffer.isEmpty()) {
        const qsizetype taken = qsizetype(qMin<qint64>(wanted, m_buffer.size()));
        // When the whole buffer belongs to the body it is appended without slicing out a copy.
        const bool stored =
            taken == m_buffer.size() ? m_body->append(m_buffer) : m_body->append(m_buffer.left(taken));
        m_buffer.remove(0, taken);
        if (!stored)
            return fail(500, "cannot store the request body");
    }
    if (m_body->size() < m_bodySize)
        return m_state;
    bool mapped = false;
    m_request.body = m_body->bytes(&mapped);
    if (!mapped)
        return fail(500, "cannot read the stored request body");
    // The request takes ownership of the storage so the body stays readable after the parser moves
    // on.
    m_request.bodyStorage = std::move(m_body);
    m_state = State::Complete;
    return m_state;
}

HttpRequestParser::State HttpRequestParser::parseHead(qsizetype headEnd, qsizetype separatorSize) {
    const QByteArray head = m_buffer.left(headEnd);
    // Removing head and separator leaves the buffer starting at the first body byte.
    m_buffer.remove(0, headEnd + separatorSize);
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Empty lines before the request line are tolerated (RFC 9112, 2.2).
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        return fail(400, "empty request");

    // Exactly three parts split on single spaces; any doubled space gives an empty part and fails
    // the count or the target check.
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || requestLine[1].isEmpty())
        return fail(400, "malformed request line");
    m_request.method = requestLine[0];
    m_request.target = requestLine[1];
    m_request.version = requestLine[2];
    if (m_request.version != "HTTP/1.1" && m_request.version != "HTTP/1.0")
        return fail(505, "only HTTP/1.0 and HTTP/1.1 are served");

    const QUrl url = QUrl::fromEncoded(m_request.target);
    // Absolute-form targets are accepted; a relative target must be origin-form starting with "/".
    if (!url.isValid() || (url.isRelative() && !m_request.target.startsWith('/')))
        return fail(400, "malformed request target");
    m_request.path = url.path();
    m_request.query = QUrlQuery(url.query(QUrl::FullyEncoded));

    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return fail(400, "malformed header line");
        m_request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    // Only Content-Length bodies are read, so any Transfer-Encoding is refused.
    if (!m_request.header("transfer-encoding").isEmpty())
        return fail(411, "request bodies must have a Content-Length");
    const QByteArray length = m_request.header("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        m_bodySize = length.toLongLong(&ok);
        if (!ok || m_bodySize < 0)
            return fail(400, "malformed Content-Length");
        // Example: a script allowing 10 MiB under a constructor maximum of 1 MiB gets 1 MiB, the
        // smaller of the two.
        const qint64 limit = m_bodyLimit ? qMin(m_bodyLimit(m_request), m_maxBodySize) : m_maxBodySize;
        if (m_bodySize > limit)
            return fail(413, "request body too large");
    }
    // Continue is only worth asking for when body bytes are still missing beyond what is buffered.
    m_expectContinue =
        m_request.header("expect").toLower() == "100-continue" && m_bodySize > qint64(m_buffer.size());
    m_body = std::make_shared<RequestBody>(m_bodySize);
    m_headParsed = true;
    return m_state;
}

// m_buffer is kept: it may already hold the start of the next request.
HttpRequest HttpRequestParser::takeRequest() {
    HttpRequest done = std::move(m_request);
    m_request = HttpRequest();
    m_headParsed = false;
    m_expectContinue = false;
    m_bodySize = 0;
    m_state = State::Incomplete;
    return done;
}
