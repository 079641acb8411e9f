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

const QString NoValue = QStringLiteral("-");

QStringList bridgeValues(const TConPrm& con, const QString& targetHost, int targetPort, int localPort,
                         bool maskPassword) {
    const bool auth = !con.APLogin.isEmpty();
    // The password itself goes through standard input; the user is shown that there is one.
    QString password = NoValue;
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
    return BridgeLocalPort + int((session > 0 ? session - 1 : 0) % Ports);
}

int OwnBridgePort() {
#ifdef Q_OS_WIN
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

    StopBridge(bridge);
    bridge.setProgram(BridgeProgram(AppPrm.AAppDir));
    bridge.setArguments(BridgeArguments(ConPrm, targetHost, AppPrm.ASQLPort, localPort));
    bridge.setWorkingDirectory(AppPrm.AAppDir);
    bridge.setProcessChannelMode(QProcess::ForwardedChannels);
    bridge.start();
    if (bridge.waitForStarted()) {
        const QByteArray input = BridgeInput(ConPrm);
        if (!input.isEmpty()) {
            bridge.write(input);
            bridge.waitForBytesWritten();
        }
        bridge.closeWriteChannel();
    }

    const int n = CountProcesses(QString::fromLatin1(BridgeProcessName));
    MsgInfo(n > 0 ? QStringLiteral("Мост запустился") : QStringLiteral("Мост не запустился"));
    return n > 0;
}

void StopBridge(QProcess& bridge) {
    if (bridge.state() == QProcess::NotRunning)
        return;
    // A console program on Windows has no window to be asked through: then it is ended.
    bridge.terminate();
    if (!bridge.waitForFinished(3000)) {
        bridge.kill();
        bridge.waitForFinished(3000);
    }
}

bool WaitForBridge(int localPort, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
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
