#pragma once

#include <QString>

// Replacing files that may be in use. Windows keeps the files of a running program (its .exe and
// the DLLs it loaded) from being replaced or deleted, but lets them be renamed. So such a file is
// moved aside first ("NAME.~old", "NAME.~old2", … in its own folder), its replacement takes the
// name, and the old file is removed as soon as that is possible: at once where nothing holds it,
// else by the cleanup of a later update.

// Whether files are moved aside before they are replaced: on Windows; elsewhere a replacement
// takes the name even while the old file is in use.
bool replacingNeedsMoveAside();

// Whether a file name is one that moveAside() gives.
bool isLeftAside(const QString& fileName);

// Moves the file to the first free aside name; that path, or an empty text when it could not be
// moved.
QString moveAside(const QString& path);

// Removes the files left aside in the folder and its subfolders, where that is possible now.
// Returns how many are left.
int removeLeftAside(const QString& folder);
