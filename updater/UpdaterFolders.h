#pragma once

#include <QString>
#include <QStringList>

// Where the updater works. The installed program's folder (Program Files on Windows) is not
// writable for a standard user and holds files in use, so downloads go to a folder of the user's
// own, and on Windows the updater runs from a copy of itself kept there.

// The environment variable through which a copy learns the installed program's folder.
inline constexpr const char* ProgramFolderVariable = "DOMARIX_UPDATER_PROGRAM_FOLDER";

// The user's folder of the updater: "Velmont/Domarix" in the local application data folder
// (%LOCALAPPDATA% on Windows, $XDG_DATA_HOME or ~/.local/share elsewhere).
QString updaterUserFolder();
// Where downloads are saved: "Updates" in the user's folder; created when missing (an empty text
// when it can't be).
QString updaterDownloadFolder();

// The installed program's folder: the one the running copy was made from (the environment
// variable above), else the updater's own folder.
QString updaterProgramFolder();
// Whether this process is a copy started by the updater from the program folder.
bool runsAsCopy();

// Whether the updater runs from a copy of itself: on Windows, where its own files (updater.exe and
// the DLLs next to it) could not be replaced by an update while it runs from them.
bool runsFromCopyOnThisPlatform();

// Copies the program file into `folder` (created when missing), replacing an earlier copy; the
// copy's path, or an empty text on failure.
QString copyUpdaterProgram(const QString& program, const QString& folder);

// Starts the copy detached with the arguments (without the program itself), the program folder
// told through the environment: as working folder, for the copy's libraries (PATH) and Qt plugins
// (QT_PLUGIN_PATH). True when it started.
bool startUpdaterCopy(const QString& copy, const QStringList& arguments, const QString& programFolder);
