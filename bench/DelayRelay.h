#pragma once

#include <QObject>
#include <QThread>

#include <memory>

class QTcpServer;
class QTcpSocket;

// Forwards loopback connections to a port on loopback, every piece of traffic held back by a set
// delay in both directions: a slow link for the benchmarks, for the database as for HTTP. Lives on
// the thread it is moved to; use TDelayRelayThread to run one.
class TDelayRelay : public QObject {
public:
    TDelayRelay(quint16 target, int delayMs) : m_target(target), m_delay(delayMs) {}
    // Starts listening on a free loopback port; call on the relay's thread.
    void Listen();
    quint16 Port() const { return m_port; }
    // Connections accepted so far.
    int Connections() const { return m_connections.loadRelaxed(); }
    // Round trips so far: the times the server answered after its client had sent (a request, a
    // statement, a handshake step); a client's last message that gets no answer does not count.
    int RoundTrips() const { return m_roundTrips.loadRelaxed(); }

private:
    // `fromClient` tells which way the pipe goes; `serverSpoke` is the pair's: whether the server has
    // spoken since the client last sent.
    void Pipe(QTcpSocket* from, QTcpSocket* to, bool fromClient, std::shared_ptr<bool> serverSpoke);

    quint16 m_target;
    int m_delay;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    QAtomicInt m_connections;
    QAtomicInt m_roundTrips;
};

// A relay running on its own thread, so that its delays do not depend on the event loop of the
// windows measured. Listening once constructed; stopped when destroyed.
class TDelayRelayThread {
public:
    // `delayMs` is added in each direction: a round trip takes 2 × delayMs more.
    TDelayRelayThread(quint16 target, int delayMs);
    ~TDelayRelayThread();
    TDelayRelayThread(const TDelayRelayThread&) = delete;
    TDelayRelayThread& operator=(const TDelayRelayThread&) = delete;
    quint16 Port() const { return m_relay->Port(); }
    int Connections() const { return m_relay->Connections(); }
    int RoundTrips() const { return m_relay->RoundTrips(); }

private:
    QThread m_thread;
    TDelayRelay* m_relay;
};
