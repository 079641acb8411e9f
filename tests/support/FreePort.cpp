/*
 * Binds loopback port 0 so the system picks a free port; returns 0 when listening fails.
 */
#include "FreePort.h"

#include <QTcpServer>

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
