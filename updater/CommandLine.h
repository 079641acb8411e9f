#pragma once

#include <QString>
#include <QStringList>

// What the updater was asked to do; every text is empty when its option was not given.
struct UpdaterOptions {
    QString url;            // -u: what to download
    QString target;         // -t: where to save the download
    QString killName;       // -k: executable name of the processes to end first
    QString openFile;       // -e: file to open when everything else is done
    bool exitFlag = false;  // -x: end after the open step
    bool unzipFlag = false; // -z: unpack a downloaded ZIP archive

    bool operator==(const UpdaterOptions&) const = default;
};

// Reads the options from a full argument list (the program itself at index 0). Positions 1 to 10
// are examined in turn; an option with a value takes the argument that follows it, so the value of
// an option in position 10 is argument 11. Options are case-sensitive; a missing or empty value
// leaves the option unset, and a value that equals an option name also acts as that option.
UpdaterOptions parseCommandLine(const QStringList& arguments);
