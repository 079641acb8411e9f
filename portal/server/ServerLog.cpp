/*
 * Makes each event exactly one line and writes it to standard error with a local ISO time stamp
 * with milliseconds.
 */
#include "ServerLog.h"

#include <QDateTime>

#include <cstdio>

QString loggableText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Backslashes are doubled first, so a literal "\x0a" typed into a request cannot pass for
        // an escaped newline; line and paragraph separators come out with four digits, as \x2028
        // and \x2029.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

void logLine(const QString& text) {
    // Values from requests cannot start a line of their own: control characters are written escaped.
    const QByteArray line =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + loggableText(text) + u'\n')
            .toUtf8();
    std::fwrite(line.constData(), 1, line.size(), stderr);
    // Flushed at once, so the line is out before the call returns.
    std::fflush(stderr);
}
