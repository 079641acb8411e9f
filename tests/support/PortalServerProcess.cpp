/*
 * Runs the portal server binary as a child process inside the object's directory m_dir. The
 * constructor builds the settings from the local portal values and the caller's overrides. start
 * writes them to portal.env, launches the server with that config and a files area, then polls the
 * shared log until the server reports its ports. url and tlsUrl build addresses from those ports,
 * and the destructor stops a server that is still running.
 */
#include "PortalServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

PortalServerProcess::PortalServerProcess(const LocalPortalEnv& env, const QMap<QString, QString>& settings,
                                         const QStringList& extraArguments)
    : m_extraArguments(extraArguments) {
    m_settings.insert(QStringLiteral("DOMARIX_DB_HOST"), env.dbHost);
    m_settings.insert(QStringLiteral("DOMARIX_DB_PORT"), QString::number(env.dbPort));
    m_settings.insert(QStringLiteral("DOMARIX_DB_USER"), env.dbUser);
    m_settings.insert(QStringLiteral("DOMARIX_DB_PASS"), env.dbPass);
    // The server's own account, as the local portal runs it (it reads what the clients' account may not).
    for (const char* key : {"DOMARIX_PORTAL_DB_USER", "DOMARIX_PORTAL_DB_PASS"}) {
        const QString value = qEnvironmentVariable(key);
        if (!value.isEmpty())
            m_settings.insert(QLatin1String(key), value);
    }
    m_settings.insert(QStringLiteral("DOMARIX_PORTAL_LISTEN"), QStringLiteral("127.0.0.1"));
    // Port 0 lets the server choose a free port; start learns the real one from the log.
    m_settings.insert(QStringLiteral("DOMARIX_PORTAL_PORT"), QStringLiteral("0"));
    // TLS is configured only when both the certificate and the key are known, and its port is then
    // chosen freely as well.
    if (!env.tlsCert.isEmpty() && !env.tlsKey.isEmpty()) {
        m_settings.insert(QStringLiteral("DOMARIX_PORTAL_TLS_CERT"), env.tlsCert);
        m_settings.insert(QStringLiteral("DOMARIX_PORTAL_TLS_KEY"), env.tlsKey);
        m_settings.insert(QStringLiteral("DOMARIX_PORTAL_TLS_PORT"), QStringLiteral("0"));
    }
    // The caller's settings are inserted last, so they replace any default above, such as a
    // database name.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        m_settings.insert(it.key(), it.value());
}

PortalServerProcess::~PortalServerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // The server gets 5 s to exit after terminate; after that it is killed and waited for
        // another 5 s.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool PortalServerProcess::start(QString* error) {
    const QString config = m_dir.filePath(QStringLiteral("portal.env"));
    QFile file(config);
    // A temporary directory that could not be created is reported here instead of failing later.
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    for (auto it = m_settings.begin(); it != m_settings.end(); ++it)
        file.write((it.key() + u'=' + it.value() + u'\n').toUtf8());
    // The file is closed before the launch, so the server reads it complete.
    file.close();

    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
    // Append keeps stderr from truncating the stdout output that goes to the same log file.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_process.start(QStringLiteral(PORTAL_SERVER_BIN),
                    QStringList{QStringLiteral("--config"), config, QStringLiteral("--files"),
                                m_dir.filePath(QStringLiteral("files"))} +
                        m_extraArguments);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("portal-server did not start: ") + m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const auto match = listening.match(log());
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            // The server logs its TLS port before the plain one.
            static const QRegularExpression tls(
                QStringLiteral("listening with TLS on 127\\.0\\.0\\.1:(\\d+)"));
            // When no TLS line was logged, the capture is empty and toUInt gives 0, so tlsUrl
            // returns an empty string.
            m_tlsPort = quint16(tls.match(log()).captured(1).toUInt());
            return true;
        }
        // A server that has already exited ends the wait at once, and its log becomes the error.
        if (m_process.state() == QProcess::NotRunning)
            break;
        // The log is polled every 20 ms for up to 20 s.
        QThread::msleep(20);
    }
    *error = QStringLiteral("portal-server is not listening; its log:\n") + log();
    return false;
}

QString PortalServerProcess::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString PortalServerProcess::tlsUrl(const QString& path) const {
    return m_tlsPort ? QStringLiteral("https://127.0.0.1:%1%2").arg(m_tlsPort).arg(path) : QString();
}

QString PortalServerProcess::log() const {
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
