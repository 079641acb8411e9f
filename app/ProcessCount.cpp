#include "ProcessCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
// <windows.h> comes first, in a block of its own: the headers below it need its types.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <tlhelp32.h>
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

QStringList RunningProcessNames() {
    QStringList names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        names << QString::fromWCharArray(entry.szExeFile);
    CloseHandle(snapshot);
    return names;
}

#else

QStringList RunningProcessNames() {
    // The executable's own name: the target of /proc/PID/exe (readable for our own processes),
    // else the first word of the command line; /proc/PID/comm is cut to 15 characters.
    QStringList names;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString dir = QStringLiteral("/proc/") + pid;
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
            names << QFileInfo(exe).fileName();
    }
    return names;
}

#endif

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
