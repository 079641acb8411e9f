#include "DelayRelay.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Small writes go out at once: the relay's delay is the only one added.
void NoNagle(QTcpSocket* socket) {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

} // namespace

void TDelayRelay::Listen() {
    m_server = new QTcpServer(this);
    m_server->listen(QHostAddress::LocalHost, 0);
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            m_connections.fetchAndAddRelaxed(1);
            NoNagle(client);
            auto* upstream = new QTcpSocket(client);
            connect(upstream, &QTcpSocket::connected, upstream, [upstream] { NoNagle(upstream); });
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
            const auto serverSpoke = std::make_shared<bool>(true);
            Pipe(client, upstream, true, serverSpoke);
            Pipe(upstream, client, false, serverSpoke);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

void TDelayRelay::Pipe(QTcpSocket* from, QTcpSocket* to, bool fromClient, std::shared_ptr<bool> serverSpoke) {
    // The connections belong to `to`: once it is being destroyed (with its pair, when one side
    // closed), nothing is scheduled on it any more. Timers of the same delay fire in the order they
    // were started: the bytes keep their order.
    const int delay = m_delay;
    connect(from, &QTcpSocket::readyRead, to, [this, from, to, delay, fromClient, serverSpoke] {
        const QByteArray data = from->readAll();
        if (data.isEmpty())
            return;
        if (!fromClient && !*serverSpoke)
            m_roundTrips.fetchAndAddRelaxed(1);
        *serverSpoke = !fromClient;
        QTimer::singleShot(delay, Qt::PreciseTimer, to, [to, data] {
            if (to->state() == QAbstractSocket::ConnectedState ||
                to->state() == QAbstractSocket::ConnectingState)
                to->write(data);
        });
    });
    connect(from, &QTcpSocket::disconnected, to, [to, delay] {
        QTimer::singleShot(delay, Qt::PreciseTimer, to, [to] { to->disconnectFromHost(); });
    });
}

TDelayRelayThread::TDelayRelayThread(quint16 target, int delayMs)
    : m_relay(new TDelayRelay(target, delayMs)) {
    m_relay->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_relay, [relay = m_relay] { relay->Listen(); }, Qt::BlockingQueuedConnection);
}

TDelayRelayThread::~TDelayRelayThread() {
    m_thread.quit();
    m_thread.wait();
}
