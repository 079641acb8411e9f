/*
 * Starts tinyproxy for one test on a loopback port chosen just before, using a configuration
 * written into a temporary folder, and waits until that port accepts connections. The port is
 * stored only once a probe connects, so a failed write, start or wait leaves it at zero. The
 * destructor stops the process, and log reads the log file named in the configuration.
 */
#include "TinyProxyProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

quint16 FreeLoopbackPort() {
    QTcpServer server;
    // Port 0 lets the system choose. The server closes on return, so the port stays free only
    // until something else takes it, and serverPort gives 0 if listening failed.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

TinyProxyProcess::TinyProxyProcess(const QString& login, const QString& password) {
    const quint16 port = FreeLoopbackPort();
    QFile config(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    QString text = QStringLiteral("Port %1\nListen 127.0.0.1\nBind 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                                  "Allow 127.0.0.1\nLogLevel Info\nLogFile \"%2\"\nPidFile \"%3\"\n")
                       .arg(port)
                       .arg(m_dir.filePath(QStringLiteral("tinyproxy.log")),
                            m_dir.filePath(QStringLiteral("tinyproxy.pid")));
    if (!login.isEmpty())
        text += QStringLiteral("BasicAuth %1 %2\n").arg(login, password);
    config.write(text.toUtf8());
    config.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The -d flag keeps tinyproxy in the foreground so QProcess can track it; -c names the
    // configuration file.
    m_process.start(QStringLiteral("tinyproxy"),
                    {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
    if (!m_process.waitForStarted(10000))
        return;
    const QDeadlineTimer deadline(10000);
    // Probes roughly every quarter second for up to ten seconds, and gives up at once if the
    // process exits.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            m_port = port;
            return;
        }
        QThread::msleep(50);
    }
}

TinyProxyProcess::~TinyProxyProcess() {
    // terminate asks the process to stop, and kill follows after five seconds. The last wait reaps
    // the process before the temporary folder, declared earlier and so destroyed later, is
    // removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TinyProxyProcess::log() const {
    QFile file(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    // Returns an empty string when the log file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
