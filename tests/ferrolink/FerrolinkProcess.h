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

    // What it is given on standard input (then closed) once started.
    void setInput(const QByteArray& input) { m_input = input; }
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
    QTemporaryDir m_dir;
    QProcess m_process;
};
