/*
 * Decodes text made of an even number of hexadecimal digits into the UTF-8 text those bytes spell,
 * and returns any other input unchanged.
 */
#include "preauth.h"

namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString hex2str(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.size() % 2 != 0)
        return text;
    for (const QChar c : digits) {
        if (!isHexDigit(c))
            return text;
    }
    return QString::fromUtf8(QByteArray::fromHex(digits.toLatin1()));
}
