#pragma once

#include <QString>

// Checks that keep every file the updater writes or opens inside the folder meant for it.

// Whether a name taken from outside (the URL, an archive entry, the command line) is a plain
// relative path: not empty, not absolute, no drive letter, no ".." part, no control characters.
// Both "/" and "\" count as separators, whatever the platform. Names that Windows treats specially
// are refused on every platform, so that a release behaves alike everywhere: any of : < > " | ? *,
// a part that is a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1–COM9, LPT1–LPT9, with or
// without an extension, in any letter case) and a part that ends in a dot or a space.
bool isSafeRelativeName(const QString& name);

// The full path of a safe name inside the folder, or an empty text when the name is refused.
// Besides the name itself, the deepest part of the path that already exists must lie inside the
// folder once links are resolved, so a link placed in the folder can't lead a write outside it.
QString resolveInside(const QString& folder, const QString& name);
