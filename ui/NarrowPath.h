// Folder names for C libraries that open files with the C library's narrow calls. On Windows these
// take the name in the ANSI code page, so a folder whose name has letters outside it (a Cyrillic
// user profile on a machine whose code page is not 1251) cannot be opened by its long name; its
// short (8.3) name, where the volume keeps one, can. Elsewhere file names are bytes, in UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct NarrowPathCalls {
    // The name in the narrow encoding; nothing when a character has no exact place in it.
    std::function<std::optional<QByteArray>(const QString&)> encode;
    // The short name of an existing path; empty when the volume keeps none.
    std::function<QString(const QString&)> shortName;
};

// The calls of this system: the ANSI code page and GetShortPathNameW on Windows, UTF-8 and no short
// names elsewhere.
NarrowPathCalls SystemNarrowPathCalls();

// The folder's name as the narrow calls take it: its own name when it fits the encoding, else its
// short name when that fits; empty when neither does.
QByteArray NarrowFolderName(const QString& folder, const NarrowPathCalls& calls = SystemNarrowPathCalls());
