// The real Ferrolink program run by a test with a given command line; stopped on destruction.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class FerrolinkProcess {
public:
    explicit FerrolinkProcess(const QStringList& arguments) : m_arguments(arguments) {}
    ~FerrolinkProcess();
    FerrolinkProcess(const FerrolinkProcess&) = delete;
    FerrolinkProcess& operator=(const FerrolinkProcess&) = delete;

    // What it is given on standard input (then closed, unless kept open) once started.
    void setInput(const QByteArray& input) { m_input = input; }
    // Leaves standard input open after the input (as Domarix does with an attached relay).
    void keepInputOpen() { m_keepInputOpen = true; }
    void closeInput() { m_process.closeWriteChannel(); }
    // Waits for its end; false when it still runs after `timeoutMs`.
    bool waitForEnd(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }
    // The port an attached relay names in its "port N" line, 0 before that line.
    quint16 reportedPort() const;
    // Starts it and waits until it listens; false (and *error) when it does not.
    bool start(QString* error);
    // Runs it to its end (for command lines it refuses); the exit code, or -1 when it kept running.
    int runToEnd();
    qint64 pid() const { return m_process.processId(); }
    QString log() const;
    // Waits until the log contains the text.
    bool waitForLog(const QString& text, int timeoutMs = 10000) const;

private:
    QStringList m_arguments;
    QByteArray m_input;
    bool m_keepInputOpen = false;
    QTemporaryDir m_dir;
    QProcess m_process;
};
