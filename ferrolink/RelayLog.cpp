/*
 * Writes time-stamped log lines to standard error and turns outside bytes into one printable line.
 */
#include "RelayLog.h"

#include <QDateTime>

#include <cstdio>

void relayLog(const QString& text) {
    const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                             QStringLiteral(" Ferrolink: ") + text + u'\n')
                                .toUtf8();
    std::fwrite(line.constData(), 1, line.size(), stderr);
    // The flush after each line makes it appear at once, even if the process ends right after.
    std::fflush(stderr);
}

QString escapedForLog(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, the bytes 'A', line feed and backslash become A\x0a\x5c, using lower-case
        // hex.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}
