/*
 * Writes a tinyproxy configuration into a temporary folder and starts tinyproxy in the foreground
 * on a free loopback port. start() reports success only once a TCP probe connects. Its combined
 * output goes to a log file in the same folder, which log() reads back and the error of a failed
 * start includes. The destructor stops a running process by request first and by force after five
 * seconds.
 */
#include "TinyproxyProcess.h"

#include "FreePort.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

TinyproxyProcess::TinyproxyProcess(const QList<quint16>& connectPorts, const QString& user,
                                   const QString& password)
    : m_connectPorts(connectPorts), m_user(user), m_password(password) {}

TinyproxyProcess::~TinyproxyProcess() {
    // terminate asks for a clean stop, and kill follows only if the process has not ended within
    // five seconds.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool TinyproxyProcess::start(QString* error) {
    // The port is picked before the configuration is written, because the configuration names it.
    m_port = freeLoopbackPort();
    QByteArray conf = "Port " + QByteArray::number(m_port) +
                      "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\nMaxClients 50\nLogLevel Info\n";
    // One ConnectPort line is written per listed port; an empty list writes none.
    for (const quint16 port : m_connectPorts)
        conf += "ConnectPort " + QByteArray::number(port) + '\n';
    // Credentials are written into the configuration as given. An empty user leaves out the
    // BasicAuth line.
    if (!m_user.isEmpty())
        conf += "BasicAuth " + m_user.toUtf8() + ' ' + m_password.toUtf8() + '\n';
    const QString confPath = m_dir.filePath(QStringLiteral("tinyproxy.conf"));
    QFile file(confPath);
    // A temporary folder that could not be created fails the start in the same way as an
    // unwritable file.
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + confPath;
        return false;
    }
    file.write(conf);
    file.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    // -d keeps tinyproxy in the foreground, so QProcess holds the proxy itself and can stop it
    // later.
    m_process.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), confPath});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("tinyproxy did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    // Started is not yet listening. The loop probes every 50 ms plus up to 200 ms of connect wait,
    // for at most ten seconds, and gives up early if the process exits.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("tinyproxy is not listening on %1; its log:\n%2").arg(m_port).arg(log());
    return false;
}

QString TinyproxyProcess::log() const {
    QFile file(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    // Empty while the log file does not exist.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
