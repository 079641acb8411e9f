/*
 * Splits a multipart/form-data body into named parts. The constructor checks the media type, takes
 * the boundary parameter and walks the delimiters; any malformed part makes the whole form invalid
 * with no parts, so part() returns null for every name. File parts are views into the form's own
 * copy of the body rather than copies.
 */
#include "MultipartForm.h"

namespace {

// -1 marks a byte that is not a hexadecimal digit, which the decoder below treats as "not an
// escape".
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of a parameter of a header value (`name="value"` or `name=value`), unquoted.
QByteArray parameter(const QByteArray& header, const QByteArray& name) {
    const QList<QByteArray> items = header.split(';');
    // Starts at 1 because the first item is the value itself (e.g. "form-data"); names are
    // compared exactly, so "filename" never matches "name".
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QByteArray item = items[i].trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq < 0 || item.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

QByteArray MultipartForm::decodeQuotedPrintable(const QByteArray& encoded) {
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: "=" at the end of a line.
        if (i + 1 < encoded.size() && encoded[i + 1] == '\n') {
            i += 1;
            continue;
        }
        // Example: "=41" has high 4 and low 1 and decodes to 4*16+1 = 65, the byte "A"; "=4" at
        // the end has no low digit and is kept as it stands.
        if (i + 2 < encoded.size() && encoded[i + 1] == '\r' && encoded[i + 2] == '\n') {
            i += 2;
            continue;
        }
        const int high = i + 1 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
        const int low = i + 2 < encoded.size() ? hexValue(encoded[i + 2]) : -1;
        if (high < 0 || low < 0) { // not an escape: kept as it is
            out += c;
            continue;
        }
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

QByteArray MultipartForm::boundaryOf(const QByteArray& contentType) {
    return parameter(contentType, "boundary");
}

MultipartForm::MultipartForm(const QByteArray& contentType, const QByteArray& body) : m_body(body) {
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray media = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
    const QByteArray boundary = boundaryOf(contentType);
    m_valid = media == "multipart/form-data" && !boundary.isEmpty() && parse(boundary, m_body);
    if (!m_valid)
        m_parts.clear();
}

bool MultipartForm::parse(const QByteArray& boundary, const QByteArray& body) {
    // Parts begin at "--boundary"; a part's content ends before the next CRLF plus delimiter, so
    // the CRLF before a delimiter is not content.
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return false;
    const QByteArray next = "\r\n" + delimiter;
    for (;;) {
        at += delimiter.size();
        // After a delimiter, "--" closes the form and anything after it is ignored; otherwise a
        // CRLF must follow.
        if (body.mid(at, 2) == "--")
            return true; // the closing delimiter
        if (body.mid(at, 2) != "\r\n")
            return false;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        // A part with no following delimiter means a cut-off body, and the whole form fails.
        const qsizetype end = body.indexOf(next, at);
        if (end < 0)
            return false;
        MultipartPart part;
        QByteArray encoding;
        qsizetype contentStart = 0;
        // Headers count only when their blank line comes before the part's end; otherwise
        // "\r\n\r\n" found belongs to a later part.
        if (headEnd >= 0 && headEnd < end) {
            const QList<QByteArray> lines = body.mid(at, headEnd - at).split('\n');
            for (const QByteArray& raw : lines) {
                const QByteArray line = raw.trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-disposition") {
                    part.name = QString::fromUtf8(parameter(value, "name"));
                    // A filename parameter, even an empty one, marks the part as a file.
                    part.isFile = value.contains("filename=");
                    part.fileName = QString::fromUtf8(parameter(value, "filename"));
                } else if (name == "content-transfer-encoding") {
                    encoding = value.toLower();
                }
            }
            contentStart = headEnd + 4;
        } else if (body.mid(at, 2) == "\r\n") {
            contentStart = at + 2; // a part without headers
        } else {
            return false;
        }
        if (part.name.isEmpty())
            return false;
        // A file is not copied: it may be a large part of a body mapped from disk.
        const QByteArray content =
            QByteArray::fromRawData(body.constData() + contentStart, end - contentStart);
        if (encoding == "quoted-printable")
            part.content = decodeQuotedPrintable(content);
        else
            part.content = part.isFile ? content : QByteArray(content.constData(), content.size());
        m_parts.append(std::move(part));
        // Skipping the CRLF leaves at on the next delimiter. Example with boundary "b":
        // "--b\r\n...\r\n\r\n1\r\n--b--" yields content "1" and then stops at the closing "--".
        at = end + 2;
    }
}

// The first part with that name wins when a name repeats.
const MultipartPart* MultipartForm::part(const QString& name) const {
    for (const MultipartPart& p : m_parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

QString MultipartForm::text(const QString& name) const {
    const MultipartPart* p = part(name);
    return p ? QString::fromUtf8(p->content) : QString();
}
