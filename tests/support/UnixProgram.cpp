/*
 * Runs build-machine programs for test fixtures and maps paths to their Unix names. On Unix it
 * does this directly, through QProcess. In Windows builds it uses Wine's kernel32 name conversions
 * and a detached /bin/sh script. That script writes the program's exit code and standard error
 * into a temporary folder, which RunUnixProgram polls until the status file appears.
 */
#include "UnixProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Wine's own calls between Windows and Unix names (kernel32 has them under Wine only). Both return
// memory of the process heap.
using UnixNameCall = char* (*)(const wchar_t*);
using DosNameCall = wchar_t* (*)(const char*);

// (Through void*: a cast straight from FARPROC to another function type draws -Wcast-function-type.)
void* WineCall(const char* name) {
    // GetProcAddress gives null when kernel32 lacks the export, and callers then keep the path
    // unchanged.
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

QString WindowsPath(const QString& unixPath) {
    const auto call = reinterpret_cast<DosNameCall>(WineCall("wine_get_dos_file_name"));
    // The Unix path is passed as UTF-8. With no function or no result, the path comes back
    // unchanged.
    wchar_t* name = call ? call(unixPath.toUtf8().constData()) : nullptr;
    if (!name)
        return unixPath;
    const QString path = QString::fromWCharArray(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

QString ShellQuoted(const QString& text) {
    QString quoted = text;
    // Each single quote becomes '\'' (close the quote, add an escaped quote, reopen). For example,
    // it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}
#endif

} // namespace

QString UnixPath(const QString& path) {
#ifdef Q_OS_WIN
    const auto call = reinterpret_cast<UnixNameCall>(WineCall("wine_get_unix_file_name"));
    // Separators are made native first, so C:/tmp/x is looked up as C:\tmp\x.
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    char* name = call ? call(native.c_str()) : nullptr;
    if (!name)
        return path;
    const QString unixPath = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unixPath;
#else
    return path;
#endif
}

UnixProgramRun RunUnixProgram(const QString& program, const QStringList& args, int timeoutMs) {
    UnixProgramRun run;
#ifdef Q_OS_WIN
    QTemporaryDir dir;
    if (!dir.isValid())
        return run;
    const QString unixDir = UnixPath(dir.path());
    // Every word is quoted, so the shell neither splits nor expands any argument.
    QStringList words{ShellQuoted(program)};
    for (const QString& arg : args)
        words << ShellQuoted(arg);
    QFile script(dir.filePath(QStringLiteral("run.sh")));
    if (!script.open(QIODevice::WriteOnly))
        return run;
    // (Wine hands its own PATH, of Windows folders, to the programs it starts.)
    script.write(QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin\n"
                                "%1 </dev/null >/dev/null 2>%2/errors\n"
                                "echo $? >%2/status.part\n"
                                "mv %2/status.part %2/status\n")
                     .arg(words.join(u' '), ShellQuoted(unixDir))
                     .toUtf8());
    script.close();
    // /bin/sh is started by its Windows name, and the script is given by its Unix name, for the
    // shell to open.
    if (!QProcess::startDetached(WindowsPath(QStringLiteral("/bin/sh")),
                                 {unixDir + QStringLiteral("/run.sh")}))
        return run;
    QElapsedTimer waited;
    waited.start();
    QFile status(dir.filePath(QStringLiteral("status")));
    // The script writes status.part and renames it to status, so a status file that exists is
    // complete. It is polled every 50 ms until timeoutMs passes, and finished stays false if the
    // file never appears.
    while (!status.exists()) {
        if (waited.elapsed() > timeoutMs)
            return run;
        QThread::msleep(50);
    }
    if (!status.open(QIODevice::ReadOnly))
        return run;
    run.finished = true;
    // The file holds the shell's $? followed by a newline, for example "0", which is trimmed and
    // parsed as the exit code.
    run.exitCode = status.readAll().trimmed().toInt();
    QFile errors(dir.filePath(QStringLiteral("errors")));
    if (errors.open(QIODevice::ReadOnly))
        run.errors = errors.readAll();
#else
    // closeWriteChannel ends standard input, so a program reading it sees end of file instead of
    // waiting.
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    // A crash or timeout counts as not finished and gives exit code -1. Standard error is read in
    // either case.
    run.finished = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? p.exitCode() : -1;
    run.errors = p.readAllStandardError();
#endif
    return run;
}
