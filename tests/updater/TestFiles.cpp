/*
 * Helpers for the updater tests: read a whole file, and list every file below a folder as a sorted
 * list of relative paths.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorting makes the result independent of iteration order, so it can be compared with a
    // literal list.
    files.sort();
    return files;
}
