#include "ParentLink.h"

#include <QByteArray>

#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// Reads up to `size` bytes of standard input; 0 at its end (or on an error, which ends it too).
long readInput(char* buffer, unsigned long size) {
#ifdef Q_OS_WIN
    DWORD done = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, size, &done, nullptr))
        return 0; // ERROR_BROKEN_PIPE: the writer closed its end
    return long(done);
#else
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, size);
        if (n >= 0)
            return long(n);
        if (errno != EINTR)
            return 0;
    }
#endif
}

} // namespace

QString readInputLine() {
    QByteArray line;
    char c = 0;
    while (readInput(&c, 1) == 1 && c != '\n')
        line.append(c);
    while (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

void watchInputEnd(std::function<void()> ended) {
    std::thread([ended = std::move(ended)] {
        char buffer[256];
        while (readInput(buffer, sizeof buffer) > 0) {
        }
        ended();
    }).detach();
}
