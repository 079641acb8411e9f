/*
 * Works out the updater's folders and runs the updater from a copy of itself. The user folder
 * under the generic data location holds the Updates download folder. copyUpdaterProgram puts a
 * fresh copy of the program into a given folder, and startUpdaterCopy launches that copy detached
 * with ProgramFolderVariable set to the installed folder. Inside the copy, runsAsCopy then sees
 * the variable, and updaterProgramFolder returns the installed folder instead of the copy's own.
 */
#include "UpdaterFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

QString updaterUserFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Velmont/Domarix");
}

QString updaterDownloadFolder() {
    const QString folder = updaterUserFolder() + QStringLiteral("/Updates");
    // mkpath also succeeds when the folder already exists, so only a failure to create it gives
    // callers the empty text.
    return QDir().mkpath(folder) ? folder : QString();
}

bool runsAsCopy() {
    return !qEnvironmentVariableIsEmpty(ProgramFolderVariable);
}

QString updaterProgramFolder() {
    return runsAsCopy() ? qEnvironmentVariable(ProgramFolderVariable)
                        : QCoreApplication::applicationDirPath();
}

bool runsFromCopyOnThisPlatform() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString copyUpdaterProgram(const QString& program, const QString& folder) {
    if (!QDir().mkpath(folder))
        return QString();
    const QString copy = QDir(folder).filePath(QFileInfo(program).fileName());
    // A copy left from an earlier update may still run (a window left open): then it stays.
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        return QString();
    if (!QFile::copy(program, copy))
        return QString();
    QFile::setPermissions(copy, QFile::permissions(program) | QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

bool startUpdaterCopy(const QString& copy, const QStringList& arguments, const QString& programFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString folder = QDir::toNativeSeparators(programFolder);
    environment.insert(QString::fromLatin1(ProgramFolderVariable), folder);
    // The libraries and Qt plugins stay where they were installed, next to the program.
    environment.insert(QStringLiteral("PATH"), folder + QDir::listSeparator() + environment.value("PATH"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), folder);
    QProcess process;
    process.setProgram(copy);
    process.setArguments(arguments);
    process.setWorkingDirectory(programFolder);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}
