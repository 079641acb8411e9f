#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a ZIP archive holding the given entries (name, contents) exactly as named, so that tests
// can also make archives with names an honest packer would never write.
bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries);

// The same archive in memory.
QByteArray zipBytes(const QList<QPair<QString, QByteArray>>& entries);
