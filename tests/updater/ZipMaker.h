#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// How entry names are written: in the local code page without the Unicode flag, in code page 866
// without it (as packers on Russian Windows do), or in UTF-8 with the flag.
enum class ZipNames { Local, Cp866, Utf8 };

// Writes a ZIP archive holding the given entries (name, contents) exactly as named, so that tests
// can also make archives with names an honest packer would never write.
bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries,
             ZipNames names = ZipNames::Local);

// The same archive in memory.
QByteArray zipBytes(const QList<QPair<QString, QByteArray>>& entries);
