#pragma once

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

// The executable file names (without path) of the running processes.
QStringList RunningProcessNames();

// The number of running processes whose executable file name equals `name` (see above).
int CountProcesses(const QString& name);

// The executable file of the program `baseName` in `folder` (which ends with a separator):
// "<folder><baseName>.exe" on Windows, "<folder><baseName>" elsewhere.
QString ProgramFile(const QString& folder, const QString& baseName);
