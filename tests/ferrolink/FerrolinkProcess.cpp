/*
 * Wraps one run of the relay program for tests. `start()` and `runToEnd()` launch it with stdout
 * and stderr merged into a log file in a private temporary directory. Every later check (`log()`,
 * `waitForLog()`, `reportedPort()`) rereads that file from disk rather than the `QProcess` buffer.
 * Input given with `setInput()` is written once the process has started and before the wait for
 * its listening line. The destructor stops any process still running.
 */
#include "FerrolinkProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

// Asks the process to end first, then kills it if it is still running 5 s later. Each step waits,
// so the `QProcess` member is never destroyed while its child still runs.
FerrolinkProcess::~FerrolinkProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool FerrolinkProcess::start(QString* error) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Sending the output to a file means the log survives the process and can be read at any time
    // by path.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("ferrolink.log")));
    m_process.start(QStringLiteral(FERROLINK_BIN), m_arguments);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("Ferrolink did not start: ") + m_process.errorString();
        return false;
    }
    // Writing before waiting for the listening line lets a password given on standard input reach
    // the relay while it starts up.
    if (!m_input.isEmpty()) {
        m_process.write(m_input);
        m_process.waitForBytesWritten(5000);
    }
    // Closing the write channel marks the end of input; a relay kept open this way lives until
    // `closeInput()` is called.
    if (!m_keepInputOpen)
        m_process.closeWriteChannel();
    if (waitForLog(QStringLiteral("listening on 127.0.0.1:")))
        return true;
    *error = QStringLiteral("Ferrolink is not listening; its log:\n") + log();
    return false;
}

int FerrolinkProcess::runToEnd() {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("ferrolink.log")));
    m_process.start(QStringLiteral(FERROLINK_BIN), m_arguments);
    // On timeout it returns -1 and leaves the process running; the destructor then stops it.
    if (!m_process.waitForFinished(10000))
        return -1;
    return m_process.exitCode();
}

QString FerrolinkProcess::log() const {
    QFile file(m_dir.filePath(QStringLiteral("ferrolink.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool FerrolinkProcess::waitForLog(const QString& text, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (log().contains(text))
            return true;
        // Once the process has ended, one last read catches text it wrote just before exiting.
        if (m_process.state() == QProcess::NotRunning)
            return log().contains(text);
        QThread::msleep(20);
    }
    return false;
}

quint16 FerrolinkProcess::reportedPort() const {
    // `MultilineOption` makes `^` and `$` match at each line, so a log line "port 40123" yields
    // 40123; the first such line wins, and 0 means none was found.
    static const QRegularExpression line(QStringLiteral("^port (\\d+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(log());
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}
