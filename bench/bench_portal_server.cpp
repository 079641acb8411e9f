// The local portal server's memory under abusive clients. The real portal-server program runs with
// its default limits and deadlines; the benchmark then, one after the other:
//   1. pipelined: 30 GETs of a 20 MiB public file sent at once on one connection that reads nothing;
//   2. slow bodies: 24 clients announcing 32 MiB bodies to the gallery script and sending them in
//      pieces of 256 KiB every 100 ms without signing in;
//   3. trickling heads: 300 connections sending one byte of a head every two seconds.
// During each it samples the server's resident memory (VmRSS, and RssAnon: what is not a mapped
// file) every 50 ms and prints the peaks; at the end the server's high-water mark (VmHWM). The goal
// is at most 100 MiB throughout.
//
// Usage: bench_portal_server
#include "PortalServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A value of the server's /proc status in KiB, 0 when it cannot be read.
qint64 statusKib(qint64 pid, const QByteArray& key) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// A non-blocking loopback connection; -1 when it cannot be made.
int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// `count` connections, given a moment to be accepted.
std::vector<int> connectMany(quint16 port, int count) {
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(port);
        if (fd >= 0)
            sockets.push_back(fd);
    }
    QThread::msleep(50);
    return sockets;
}

// Sends what the socket takes now; the bytes sent, -1 once the server closed the connection.
qint64 sendSome(int fd, const QByteArray& bytes) {
    const ssize_t sent = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return sent;
}

// How many of the connections the server has answered (it closes them after the answer) or closed.
int closedCount(const std::vector<int>& sockets) {
    int closed = 0;
    for (int fd : sockets) {
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            ++closed;
    }
    return closed;
}

struct Peaks {
    qint64 rss = 0;
    qint64 anon = 0;
    qint64 file = 0;
};

// Runs `step` every `stepMs` for `seconds`, sampling the server's memory between the steps.
Peaks sampleWhile(qint64 pid, int seconds, int stepMs, const std::function<void(int)>& step) {
    Peaks peaks;
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    qint64 nextStep = 0;
    while (clock.elapsed() < seconds * 1000) {
        if (clock.elapsed() >= nextStep) {
            step(round++);
            nextStep += stepMs;
        }
        peaks.rss = qMax(peaks.rss, statusKib(pid, "VmRSS"));
        peaks.anon = qMax(peaks.anon, statusKib(pid, "RssAnon"));
        peaks.file = qMax(peaks.file, statusKib(pid, "RssFile"));
        QThread::msleep(50);
    }
    return peaks;
}

void report(const char* what, const Peaks& peaks) {
    std::printf("%-55s peak RSS %5.1f MiB (anonymous %5.1f, mapped files %5.1f)\n", what, peaks.rss / 1024.0,
                peaks.anon / 1024.0, peaks.file / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    LocalPortalEnv env; // no database: nothing here gets as far as one
    env.dbHost = QStringLiteral("127.0.0.1");
    env.dbPort = 9;
    env.dbUser = QStringLiteral("nobody");
    PortalServerProcess server(env, {});
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 pid = server.processId();
    const quint16 port = server.port();
    std::printf("portal-server at rest: RSS %.1f MiB\n", statusKib(pid, "VmRSS") / 1024.0);

    const QString area = QDir(server.workDir()).filePath(QStringLiteral("files/orgs_files/7701234567/docs"));
    QDir().mkpath(area);
    QFile big(QDir(area).filePath(QStringLiteral("big.pdf")));
    if (!big.open(QIODevice::WriteOnly) || !big.resize(20 * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(big.fileName()));
        return 1;
    }
    big.close();

    // 1. Pipelined GETs, never read.
    std::vector<int> sockets;
    {
        const int fd = connectTo(port);
        QThread::msleep(50);
        QByteArray requests;
        for (int i = 0; i < 30; ++i)
            requests += "GET /orgs_files/7701234567/docs/big.pdf HTTP/1.1\r\nHost: x\r\n\r\n";
        sendSome(fd, requests);
        sockets.push_back(fd);
        report("30 pipelined GETs of a 20 MiB file, unread (10 s)", sampleWhile(pid, 10, 1000, [](int) {}));
    }
    for (int fd : sockets)
        ::close(fd);
    sockets.clear();

    // 2. Slow bodies.
    const qint64 bodySize = 32 * 1024 * 1024;
    const QByteArray piece(256 * 1024, 'b');
    sockets = connectMany(port, 24);
    for (int fd : sockets)
        sendSome(fd, "POST /fp.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                     "Content-Length: " +
                         QByteArray::number(bodySize) + "\r\n\r\n");
    std::vector<qint64> sent(sockets.size(), 0);
    const Peaks bodies = sampleWhile(pid, 15, 100, [&](int) {
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (sent[i] >= 0 && sent[i] < bodySize) {
                const qint64 n =
                    sendSome(sockets[i], piece.left(qMin<qint64>(piece.size(), bodySize - sent[i])));
                sent[i] = n < 0 ? -1 : sent[i] + n;
            }
        }
    });
    qint64 total = 0;
    for (qint64 n : sent)
        total += qMax<qint64>(0, n);
    report("24 clients sending 32 MiB bodies slowly (15 s)", bodies);
    std::printf("    %.0f MiB of bodies sent\n", total / 1048576.0);
    for (int fd : sockets)
        ::close(fd);
    sockets.clear();

    // 3. Trickling heads.
    sockets = connectMany(port, 300);
    for (int fd : sockets)
        sendSome(fd, "GET /ap.php HTTP/1.1\r\n");
    QThread::msleep(200);
    const int refused = closedCount(sockets);
    report("300 connections trickling their heads (15 s)", sampleWhile(pid, 15, 2000, [&](int) {
               for (int fd : sockets)
                   sendSome(fd, "X");
           }));
    std::printf("    answered or closed within 0.2 s: %d, by the end: %d of %zu\n", refused,
                closedCount(sockets), sockets.size());
    // Whoever connects now is still served.
    const int probe = connectTo(port);
    QThread::msleep(50);
    sendSome(probe, "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QThread::msleep(500);
    char answer[64] = {};
    const ssize_t got = ::recv(probe, answer, sizeof answer - 1, MSG_DONTWAIT);
    std::printf("a new client afterwards: %s\n",
                got > 0 ? QByteArray(answer).split('\r').first().constData() : "no answer");
    ::close(probe);
    for (int fd : sockets)
        ::close(fd);

    std::printf("portal-server high-water mark (VmHWM): %.1f MiB (goal: at most 100 MiB)\n",
                statusKib(pid, "VmHWM") / 1024.0);
    return 0;
}
