/*
 * Serves a single scripted proxy session on a background thread. The constructor binds an
 * ephemeral loopback port and, only if that succeeds, starts `serve()`. `serve()` accepts one
 * client, reads the request up to its blank line and sends the fixed answer. After a 200 answer it
 * gathers the tunnelled bytes until the client half-closes, then sends them back prefixed.
 * `m_stop` is the only state shared with the owning thread, and every wait polls in `PollMs` steps
 * so the destructor's join returns within about one interval.
 */
#include "ScriptedProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int PollMs = 100;

// Reads what is available within the poll interval; false at the end of the stream or on error.
bool readSome(int fd, QByteArray* into, const std::atomic<bool>& stop) {
    // Returns after a single successful recv, so callers loop; a set stop flag, end of stream or a
    // recv error all give false.
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, PollMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        into->append(buffer, n);
        return true;
    }
    return false;
}

void sendAll(int fd, const QByteArray& data) {
    qsizetype sent = 0;
    while (sent < data.size()) {
        // `MSG_NOSIGNAL` keeps a peer that has closed from raising `SIGPIPE`; on any error the
        // rest of the data is dropped.
        const ssize_t n = send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace

ScriptedProxy::ScriptedProxy(const QByteArray& answer) : m_answer(answer) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose; `getsockname` reads the chosen port back. If any call fails,
    // `m_port` stays 0 and no thread starts.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 4) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

ScriptedProxy::~ScriptedProxy() {
    // The stop flag is set before joining so `serve()` leaves its poll loops; the listener is
    // closed only after the join, so the thread never polls a closed descriptor.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

void ScriptedProxy::serve() {
    int client = -1;
    while (!m_stop && client < 0) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, PollMs) > 0)
            client = accept(m_listener, nullptr, nullptr);
    }
    if (client < 0)
        return;
    QByteArray request;
    // The loop body is empty because `readSome` appends; it stops at the end of the headers, at
    // end of stream, or on stop.
    while (!request.contains("\r\n\r\n") && readSome(client, &request, m_stop)) {
    }
    sendAll(client, m_answer);
    if (m_answer.startsWith("HTTP/1.1 200")) {
        // Bytes that arrived in the same reads as the request, after its blank line, already
        // belong to the tunnel and are kept.
        QByteArray tunnelled = request.mid(request.indexOf("\r\n\r\n") + 4);
        // Ends when the client half-closes (recv returns 0), which is what lets the reply contain
        // everything sent.
        while (readSome(client, &tunnelled, m_stop)) {
        }
        sendAll(client, "reply:" + tunnelled);
    }
    close(client);
}
