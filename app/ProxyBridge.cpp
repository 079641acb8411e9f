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
    QString password = auth ? con.APPass : NoValue;
    if (auth && maskPassword && !password.isEmpty())
        password = QStringLiteral("***");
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

QString BridgeProgram(const QString& appDir) {
    return ProgramFile(appDir, QStringLiteral("Ferrolink"));
}

QStringList BridgeArguments(const TConPrm& con, const QString& targetHost, int targetPort, int localPort) {
    return bridgeValues(con, targetHost, targetPort, localPort, false);
}

QString BridgeCommandLine(const TConPrm& con, const QString& targetHost, int targetPort, int localPort) {
    const QStringList v = bridgeValues(con, targetHost, targetPort, localPort, true);
    return Format(QStringLiteral("%s %s %s %s %s %s %s %s"),
                  {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
}

bool StartBridge(int localPort, qint64* pid) {
    const QString targetHost = PortalHost();
    MsgInfo(QStringLiteral("Запускаем прокси-мост (Ferrolink.exe):\r\n") +
            BridgeCommandLine(ConPrm, targetHost, AppPrm.ASQLPort, localPort));

    QProcess bridge;
    bridge.setProgram(BridgeProgram(AppPrm.AAppDir));
    bridge.setArguments(BridgeArguments(ConPrm, targetHost, AppPrm.ASQLPort, localPort));
    bridge.setWorkingDirectory(AppPrm.AAppDir);
    qint64 started = 0;
    if (bridge.startDetached(&started) && pid)
        *pid = started;

    const int n = CountProcesses(QString::fromLatin1(BridgeProcessName));
    MsgInfo(n > 0 ? QStringLiteral("Мост запустился") : QStringLiteral("Мост не запустился"));
    return n > 0;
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
