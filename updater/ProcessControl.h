#pragma once

#include <QList>
#include <QString>

// A running process as the updater sees it.
struct ProcessEntry {
    qint64 pid = 0;
    QString fileName; // executable file name without folder
};

// The running processes that the updater may end, in the order the system lists them. On Linux
// these are the live processes of the current user (zombies left out); on Windows the processes of
// the system snapshot in the updater's own session (on a terminal server, not those of the other
// users signed in). The updater's own process is never listed.
QList<ProcessEntry> runningProcesses();

// Ends a process at once (Linux: SIGKILL; Windows: TerminateProcess with exit code -1, the debug
// privilege switched on for the call). Returns whether the system accepted the request.
bool endProcess(qint64 pid);
