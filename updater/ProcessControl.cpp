/*
 * Lists the user's running processes and ends one of them, with a separate implementation for
 * Windows and for other systems. On Windows a Toolhelp snapshot is filtered down to the updater's
 * own session, and the debug privilege is switched on only around each TerminateProcess call.
 * Elsewhere the numeric folders of /proc are scanned, keeping those owned by the updater's real
 * user ID that are neither zombie nor dead. Each kept process is named by its exe link or by comm,
 * and endProcess sends it SIGKILL.
 */
#include "ProcessControl.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
// <windows.h> comes first, in a block of its own: the headers below it need its types.
#include <windows.h>

#include <tlhelp32.h>
#else
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

namespace {

// Switches the debug privilege of the updater's own token on or off.
void setDebugPrivilege(bool enabled) {
    HANDLE token = nullptr;
    // If the token can't be opened, the privilege stays as it was and endProcess still tries
    // OpenProcess without it.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    // The privilege name is resolved to its LUID first; an attribute of 0 switches the privilege
    // off again.
    if (LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.Privileges[0].Attributes = enabled ? SE_PRIVILEGE_ENABLED : 0;
        AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
    }
    CloseHandle(token);
}

} // namespace

QList<ProcessEntry> runningProcesses() {
    QList<ProcessEntry> processes;
    // Every return after this point must close the snapshot handle, including the early return
    // when the session is unknown.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return processes;
    const DWORD ownPid = GetCurrentProcessId();
    // Only the user's own session: on a terminal server other users run the same programs.
    DWORD ownSession = 0;
    // Without the own session the list comes back empty rather than unfiltered, so no other user's
    // process can be listed.
    if (!ProcessIdToSessionId(ownPid, &ownSession)) {
        CloseHandle(snapshot);
        return processes;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        DWORD session = 0;
        // A process whose session can't be read is left out, just like the updater's own PID.
        if (entry.th32ProcessID != ownPid && ProcessIdToSessionId(entry.th32ProcessID, &session) &&
            session == ownSession)
            processes.append({qint64(entry.th32ProcessID), QString::fromWCharArray(entry.szExeFile)});
    }
    CloseHandle(snapshot);
    return processes;
}

bool endProcess(qint64 pid) {
    setDebugPrivilege(true);
    bool ended = false;
    // OpenProcess returns null on failure, so ended stays false; the privilege is switched off
    // again either way.
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        // UINT(-1) makes the exit code 0xFFFFFFFF.
        ended = TerminateProcess(process, UINT(-1)) != 0;
        CloseHandle(process);
    }
    setDebugPrivilege(false);
    return ended;
}

#else

namespace {

// The one-letter state of /proc/PID/stat; it follows the parenthesised command name.
char processState(const QString& procFolder) {
    QFile stat(procFolder + QLatin1String("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The last ')' is searched because the command name may itself hold ')'. For "12 (x) S 1",
    // close is 5 and the character at 7 is 'S'. It returns 0 when there is no ')' or the line is
    // too short.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

// The executable's file name; the kernel's short command name when the link can't be read.
QString executableFileName(const QString& procFolder) {
    // The result is empty when the link can't be read, and the code then falls back to comm.
    QString target = QFile::symLinkTarget(procFolder + QLatin1String("/exe"));
    if (!target.isEmpty()) {
        // For a replaced or removed executable the link reads like "/opt/app/prog (deleted)";
        // chopping the suffix yields "prog".
        const QLatin1String deleted(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return QFileInfo(target).fileName();
    }
    QFile comm(procFolder + QLatin1String("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    // comm ends in a newline, which trimmed() removes.
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

} // namespace

QList<ProcessEntry> runningProcesses() {
    QList<ProcessEntry> processes;
    const QDir proc(QStringLiteral("/proc"));
    const uid_t user = getuid();
    const qint64 ownPid = QCoreApplication::applicationPid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        bool numeric = false;
        // Only all-digit folder names are processes; names such as "self" fail the conversion and
        // are skipped.
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == ownPid)
            continue;
        const QString folder = proc.filePath(entry);
        struct stat info {};
        // The owner of /proc/PID must equal the updater's real user ID, so other users' processes
        // are never listed.
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != user)
            continue;
        const char state = processState(folder);
        // A state of 0 means stat couldn't be read, for example because the process is already
        // gone.
        if (state == 0 || state == 'Z' || state == 'X')
            continue;
        const QString name = executableFileName(folder);
        // A process without a readable name can't match any name and is left out.
        if (!name.isEmpty())
            processes.append({pid, name});
    }
    return processes;
}

bool endProcess(qint64 pid) {
    // A pid of 0 or below is refused, because kill would otherwise signal a whole process group.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

#endif
