#pragma once

#include "SqlMonitor.h"

#include <QStringList>

// The statements a connection's monitor logged from line `from` on, in order.
inline QStringList MonitorStatements(const SqlMonitor& monitor, qsizetype from) {
    QStringList statements;
    const QStringList& lines = monitor.lines();
    for (qsizetype i = from; i + 2 < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("--Section ")))
            statements << lines[i + 2];
    }
    return statements;
}
