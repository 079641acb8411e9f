/*
 * Splits the body on "&" and decodes "+" and percent escapes. Empty pairs are skipped, the first
 * value of a repeated name wins, and a name without "=" gets an empty value.
 */
#include "UrlEncodedForm.h"

namespace {

QByteArray decode(QByteArray part) {
    part.replace('+', ' ');
    return QByteArray::fromPercentEncoding(part);
}

} // namespace

UrlEncodedForm::UrlEncodedForm(const QByteArray& body) {
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = decode(eq < 0 ? pair : pair.left(eq));
        if (!m_fields.contains(name))
            m_fields.insert(name, eq < 0 ? QByteArray() : decode(pair.mid(eq + 1)));
    }
}
