// A real tinyproxy run by a test on a free loopback port, with or without Basic authentication.
// Stopped on destruction.
#pragma once

#include <QList>
#include <QProcess>
#include <QTemporaryDir>

class TinyproxyProcess {
public:
    // connectPorts: the ports CONNECT may reach (none listed: any port). user empty: no authentication.
    explicit TinyproxyProcess(const QList<quint16>& connectPorts, const QString& user = {},
                              const QString& password = {});
    ~TinyproxyProcess();
    TinyproxyProcess(const TinyproxyProcess&) = delete;
    TinyproxyProcess& operator=(const TinyproxyProcess&) = delete;

    bool start(QString* error);
    quint16 port() const { return m_port; }
    QString log() const;

private:
    QTemporaryDir m_dir;
    QList<quint16> m_connectPorts;
    QString m_user;
    QString m_password;
    QProcess m_process;
    quint16 m_port = 0;
};
