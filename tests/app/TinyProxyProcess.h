#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// tinyproxy on a free loopback port for one test; with a login it asks for Basic authentication.
class TinyProxyProcess {
public:
    explicit TinyProxyProcess(const QString& login = {}, const QString& password = {});
    ~TinyProxyProcess();

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // What the proxy logged (connections, refusals).
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A loopback port that was free a moment ago.
quint16 FreeLoopbackPort();
