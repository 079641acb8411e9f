#include "RelayLog.h"

#include <QDateTime>

#include <cstdio>

void relayLog(const QString& text) {
    const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                             QStringLiteral(" Ferrolink: ") + text + u'\n')
                                .toUtf8();
    std::fwrite(line.constData(), 1, line.size(), stderr);
    std::fflush(stderr);
}
