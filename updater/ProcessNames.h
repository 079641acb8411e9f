#pragma once

#include <QString>

// Matching of process names against the executable name given to the updater.
//
// The name gets ".exe" appended unless its extension is exactly ".exe" (case-sensitive); the
// comparison with a process's executable file name is case-insensitive. So "Ferrolink" matches
// FERROLINK.EXE, while "Ferrolink.EXE" becomes "Ferrolink.EXE.exe" and matches nothing.

// The name as it is compared: with ".exe" appended when its extension is not exactly ".exe".
QString normalizedExeName(const QString& name);

// Whether an executable file name (without folder) equals the name under the rules above.
bool exeFileNameMatches(const QString& exeFileName, const QString& name);

// The same for a native Linux executable, whose file name has no ".exe": "ferrolink" stands for
// "ferrolink.exe". A file that is really called "ferrolink.exe" matches as well.
bool extensionlessFileNameMatches(const QString& fileName, const QString& name);

// The rule of the platform the updater runs on.
bool processNameMatches(const QString& processFileName, const QString& name);
