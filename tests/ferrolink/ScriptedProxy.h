// A stand-in HTTP proxy on 127.0.0.1 for tests, on a thread of its own: it answers the first
// CONNECT with a given answer; after a "200" answer it reads what comes through the tunnel until
// the sender stops sending (half-close) and then replies "reply:" followed by all it read, and
// closes. Plain POSIX sockets, so that each direction can end on its own.
#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

class ScriptedProxy {
public:
    explicit ScriptedProxy(const QByteArray& answer);
    ~ScriptedProxy();
    ScriptedProxy(const ScriptedProxy&) = delete;
    ScriptedProxy& operator=(const ScriptedProxy&) = delete;

    // The port it listens on; 0 when it could not listen.
    quint16 port() const { return m_port; }

private:
    void serve();

    QByteArray m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
