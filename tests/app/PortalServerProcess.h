#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A portal server of our own for one test, working in the given database of the local MariaDB.
// Extra settings (DOMARIX_PORTAL_VERSION, DOMARIX_PORTAL_APP_URL, …) go into its settings file;
// `replyDir` switches on the test mode of hand-made sign-in replies.
class PortalServerProcess {
public:
    PortalServerProcess(const QString& database, const QMap<QString, QString>& extra = {},
                        const QString& replyDir = {});
    ~PortalServerProcess();

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString log() const { return m_log; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_log;
};

// Adds a portal user with the password's stored hash; returns the user's id.
int AddPortalUser(const QString& login, const QString& password, const QString& orgInn, bool isAdmin = false);
