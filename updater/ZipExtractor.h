#pragma once

#include <QObject>
#include <QString>

// Unpacks a ZIP archive into a folder. Every entry name is checked before anything is written:
// when one of them would leave the folder (a ".." part, an absolute path, a drive letter) the
// archive is refused as a whole and nothing is unpacked. Entries whose data fails the checksum are
// not written; files are replaced only once their data is complete.
class ZipExtractor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Returns false when the archive can't be read or holds a refused name; single files that
    // can't be written are reported and skipped.
    bool extract(const QString& archivePath, const QString& folder);

signals:
    void fileExtracted(const QString& name);
    void entryRefused(const QString& name);
    void fileFailed(const QString& name);
    void diskFull();
};
