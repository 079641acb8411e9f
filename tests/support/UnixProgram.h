#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program of the build machine (bash, mariadb, python3) run by a test fixture to its end.
struct UnixProgramRun {
    bool finished = false; // false when it did not start or did not end in time
    int exitCode = -1;
    QByteArray errors; // its standard error
};

// Runs the program (found on the machine's PATH) with the arguments and waits for it to end, at
// most timeoutMs.
//
// The test programs built for Windows run under Wine on the machine that built them, and their
// fixtures are its Unix programs. Wine starts a Unix program but neither waits for it nor passes its
// exit code on, so there the program runs inside /bin/sh, which leaves its exit code and standard
// error in files that are waited for.
UnixProgramRun RunUnixProgram(const QString& program, const QStringList& args, int timeoutMs);

// The name a Unix program knows the file or folder by: under Wine the Unix name of a Windows path,
// elsewhere the path itself.
QString UnixPath(const QString& path);
