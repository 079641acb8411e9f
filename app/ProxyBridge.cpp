/*
 * Builds, starts and stops the local proxy bridge process that relays database traffic through the
 * user's proxy to the portal's host. bridgeValues yields eight positional values, shared by the
 * real argument list and the masked command line shown to the user. The proxy password travels
 * only through standard input, via BridgeInput. StartBridge stops any earlier process before
 * reusing the QProcess. ReadBridgePort and WaitForBridge then learn and probe the port.
 */
#include "ProxyBridge.h"

#include "Format.h"
#include "HSDialogs.h"
#include "PortalSettings.h"
#include "ProcessCount.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

namespace {

// This placeholder fills the login and password positions when they are absent, so every value
// keeps its position.
const QString NoValue = QStringLiteral("-");

QStringList bridgeValues(const TConPrm& con, const QString& targetHost, int targetPort, int localPort,
                         bool maskPassword) {
    const bool auth = !con.APLogin.isEmpty();
    // The password itself goes through standard input; the user is shown that there is one.
    QString password = NoValue;
    // The real argument list always carries the placeholder here. The masked form shows "***" for
    // a non-empty password, an empty value for an empty one, and the placeholder when there is no
    // login.
    if (auth && maskPassword)
        password = con.APPass.isEmpty() ? QString() : QStringLiteral("***");
    return {con.APHost,
            QString::number(con.APPort),
            QString::number(localPort),
            auth ? QStringLiteral("1") : QStringLiteral("0"),
            auth ? con.APLogin : NoValue,
            password,
            targetHost,
            QString::number(targetPort)};
}

} // namespace

int BridgePortForSession(quint64 session) {
    constexpr quint64 Ports = 65536 - BridgeLocalPort;
    // Sessions 0 and 1 both map to BridgeLocalPort and session 2 to BridgeLocalPort + 1. The
    // modulo over the Ports remaining ports keeps every result below 65536.
    return BridgeLocalPort + int((session > 0 ? session - 1 : 0) % Ports);
}

int OwnBridgePort() {
#ifdef Q_OS_WIN
    // On Windows each terminal session gets its own port. Elsewhere every user shares the fixed
    // port.
    return BridgePortForSession(OwnSession());
#else
    return BridgeLocalPort;
#endif
}

QString BridgeProgram(const QString& appDir) {
    return ProgramFile(appDir, QStringLiteral("Ferrolink"));
}

QStringList BridgeArguments(const TConPrm& con, const QString& targetHost, int targetPort, int localPort) {
    return bridgeValues(con, targetHost, targetPort, localPort, false);
}

QByteArray BridgeInput(const TConPrm& con) {
    // The trailing newline ends the line the bridge reads. Without a proxy login the input is
    // empty and nothing is written.
    return con.APLogin.isEmpty() ? QByteArray() : con.APPass.toUtf8() + '\n';
}

QString BridgeCommandLine(const TConPrm& con, const QString& targetHost, int targetPort, int localPort) {
    const QStringList v = bridgeValues(con, targetHost, targetPort, localPort, true);
    return Format(QStringLiteral("%s %s %s %s %s %s %s %s"),
                  {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
}

bool StartBridge(QProcess& bridge, int localPort) {
    const QString targetHost = PortalHost();
    MsgInfo(QStringLiteral("Запускаем прокси-мост (Ferrolink.exe):\r\n") +
            BridgeCommandLine(ConPrm, targetHost, AppPrm.ASQLPort, localPort));

    // Stopping first lets the same QProcess be started again with the new settings.
    StopBridge(bridge);
    bridge.setProgram(BridgeProgram(AppPrm.AAppDir));
    bridge.setArguments(QStringList{QString::fromLatin1(BridgeAttachedOption)} +
                        BridgeArguments(ConPrm, targetHost, AppPrm.ASQLPort, localPort));
    bridge.setWorkingDirectory(AppPrm.AAppDir);
    // Its log goes where ours goes; its standard output names its port.
    bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge.start();
    if (bridge.waitForStarted()) {
        const QByteArray input = BridgeInput(ConPrm);
        if (!input.isEmpty()) {
            bridge.write(input);
            bridge.waitForBytesWritten();
        }
    }

    // Success is judged by counting processes of this name in the user's own session, not by the
    // state of `bridge`.
    const int n = CountProcesses(QString::fromLatin1(BridgeProcessName));
    MsgInfo(n > 0 ? QStringLiteral("Мост запустился") : QStringLiteral("Мост не запустился"));
    return n > 0;
}

int ReadBridgePort(QProcess& bridge, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The loop waits for a whole line. It returns 0 once the process stops or the deadline passes,
    // and each wait lasts at least 1 ms.
    while (!bridge.canReadLine()) {
        if (bridge.state() != QProcess::Running || deadline.hasExpired())
            return 0;
        bridge.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    const QByteArray line = bridge.readLine().trimmed();
    // A first line of "port 50123" gives 50123. Any other line, a non-number, 0 or anything of
    // 65536 and above gives 0.
    if (!line.startsWith("port "))
        return 0;
    bool ok = false;
    const int port = line.mid(5).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 0;
}

void StopBridge(QProcess& bridge) {
    if (bridge.state() == QProcess::NotRunning)
        return;
    // The end of its standard input ends the bridge. (A console program on Windows has no window
    // that terminate() could ask, and waiting for that was a frozen window.)
    bridge.closeWriteChannel();
    // The bridge gets two seconds to exit on its own. After that it is killed and given two more
    // seconds.
    if (!bridge.waitForFinished(2000)) {
        bridge.kill();
        bridge.waitForFinished(2000);
    }
}

bool WaitForBridge(int localPort, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The do-while probes at least once even with a zero timeout. Each round can take up to 500 ms
    // plus a 50 ms pause, so the total may exceed timeoutMs by about that much.
    do {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(localPort));
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}
