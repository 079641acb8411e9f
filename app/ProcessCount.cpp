#include "ProcessCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
// <windows.h> comes first, in a block of its own: the headers below it need its types.
#include <windows.h>

#include <tlhelp32.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The longest executable file name looked at, as in a process snapshot.
constexpr int MaxNameLength = 260;

} // namespace

QString ProcessSearchName(const QString& name) {
    return name.endsWith(QLatin1String(".exe")) ? name : name + QStringLiteral(".exe");
}

bool ProcessNameMatches(const QString& processName, const QString& searchName) {
    const QString process = processName.left(MaxNameLength).toLower();
    const QString search = searchName.toLower();
    if (process == search)
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    // A bare executable name ("Ferrolink") stands for the name with ".exe".
    return !process.endsWith(QLatin1String(".exe")) && search.endsWith(QLatin1String(".exe")) &&
           process == search.chopped(4);
#endif
}

#ifdef Q_OS_WIN

QList<TProcessInfo> AllRunningProcesses() {
    QList<TProcessInfo> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return processes;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        DWORD session = 0;
        if (ProcessIdToSessionId(entry.th32ProcessID, &session))
            processes.append({QString::fromWCharArray(entry.szExeFile), quint64(session)});
    }
    CloseHandle(snapshot);
    return processes;
}

quint64 OwnSession() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

#else

QList<TProcessInfo> AllRunningProcesses() {
    // The executable's own name: the target of /proc/PID/exe (readable for our own processes),
    // else the first word of the command line; /proc/PID/comm is cut to 15 characters. The owner
    // is the owner of /proc/PID.
    QList<TProcessInfo> processes;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString dir = QStringLiteral("/proc/") + pid;
        struct stat info {};
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0)
            continue;
        QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        exe.remove(QLatin1String(" (deleted)"));
        if (exe.isEmpty()) {
            QFile cmdline(dir + QStringLiteral("/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly)) {
                const QByteArray all = cmdline.readAll();
                exe = QString::fromLocal8Bit(all.left(all.indexOf('\0')));
            }
        }
        if (!exe.isEmpty())
            processes.append({QFileInfo(exe).fileName(), quint64(info.st_uid)});
    }
    return processes;
}

quint64 OwnSession() {
    return quint64(::getuid());
}

#endif

QStringList ProcessNamesInSession(const QList<TProcessInfo>& processes, quint64 session) {
    QStringList names;
    for (const TProcessInfo& process : processes) {
        if (process.session == session)
            names << process.name;
    }
    return names;
}

QStringList RunningProcessNames() {
    return ProcessNamesInSession(AllRunningProcesses(), OwnSession());
}

int CountProcesses(const QString& name) {
    const QString search = ProcessSearchName(name);
    int count = 0;
    for (const QString& process : RunningProcessNames()) {
        if (ProcessNameMatches(process, search))
            ++count;
    }
    return count;
}

QString ProgramFile(const QString& folder, const QString& baseName) {
#ifdef Q_OS_WIN
    return folder + baseName + QStringLiteral(".exe");
#else
    return folder + baseName;
#endif
}
