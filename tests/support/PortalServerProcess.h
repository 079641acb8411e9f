// The real portal-server program run by a test on a free loopback port with a generated settings
// file, and on a second one over TLS with the local portal's certificate. Stopped on destruction.
#pragma once

#include "LocalPortalEnv.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

class PortalServerProcess {
public:
    // Settings beyond the database ones of env: database name, crypt key, announced version, …
    // as KEY=VALUE lines of the settings file (they override the defaults written from env).
    PortalServerProcess(const LocalPortalEnv& env, const QMap<QString, QString>& settings,
                        const QStringList& extraArguments = {});
    ~PortalServerProcess();
    PortalServerProcess(const PortalServerProcess&) = delete;
    PortalServerProcess& operator=(const PortalServerProcess&) = delete;

    // Starts the server and waits until it listens; false (and *error) when it does not.
    bool start(QString* error);
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    // The server's address, optionally followed by a path ("/ap.php").
    QString url(const QString& path = {}) const;
    // The same over TLS ("https://127.0.0.1:PORT…"); 0 and empty when the server has no certificate.
    quint16 tlsPort() const { return m_tlsPort; }
    QString tlsUrl(const QString& path = {}) const;
    // Everything the server wrote so far.
    QString log() const;
    QString workDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QMap<QString, QString> m_settings;
    QStringList m_extraArguments;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
};
