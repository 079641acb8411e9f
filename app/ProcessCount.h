#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Counting running processes by the file name of their executable.

// The name searched for: ".exe" is appended unless the extension is exactly ".exe" (so
// "Ferrolink.EXE" becomes "Ferrolink.EXE.exe").
QString ProcessSearchName(const QString& name);

// Whether a process whose executable is called `processName` (no path) matches the search name
// (as ProcessSearchName gives it). Names compare case-insensitively; where executables have no
// extension, a search name's trailing ".exe" also matches the bare name (a process name that ends
// in ".exe" itself is only compared as it is).
bool ProcessNameMatches(const QString& processName, const QString& searchName);

// A running process: its executable's file name (without path) and the session it belongs to: the
// Windows session (each user signed in to a terminal server has one), elsewhere the owner's user id.
struct TProcessInfo {
    QString name;
    quint64 session = 0;
};

// Every running process the system lists, with its session; a process whose session can't be
// learned is left out.
QList<TProcessInfo> AllRunningProcesses();
// The session of this program.
quint64 OwnSession();
// The names of the processes of one session.
QStringList ProcessNamesInSession(const QList<TProcessInfo>& processes, quint64 session);

// The executable file names of the running processes of the user's own session: another user's
// programs on the same machine are never counted.
QStringList RunningProcessNames();

// The number of running processes whose executable file name equals `name` (see above).
int CountProcesses(const QString& name);

// The executable file of the program `baseName` in `folder` (which ends with a separator):
// "<folder><baseName>.exe" on Windows, "<folder><baseName>" elsewhere.
QString ProgramFile(const QString& folder, const QString& baseName);
