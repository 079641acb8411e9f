#pragma once

#include "FileAside.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <limits>

// Unpacks a ZIP archive into a folder. Every entry name is checked before anything is written:
// when one of them would leave the folder (a ".." part, an absolute path, a drive letter), is a
// link or names a file another entry names too, the archive is refused as a whole and nothing is
// unpacked. Names without the archive's Unicode flag are read in code page 866 (what packers on
// Russian Windows write). Entries whose data fails the checksum are not written; files are
// replaced only once their data is complete. Files left aside by an earlier unpacking into the
// folder are removed first where they can be.
class ZipExtractor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Most bytes the archive may unpack to, all files together; beyond it unpacking stops.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    // Whether a file being replaced is moved aside first, as one in use must be on Windows (see
    // FileAside.h); by default where the platform needs it.
    void setMoveAside(bool moveAside) { m_moveAside = moveAside; }

    // True only when every entry was unpacked. False when the archive can't be read, holds a
    // refused name or is too large, or when one of its files could not be written (such a file is
    // reported and the others are still unpacked).
    bool extract(const QString& archivePath, const QString& folder);

    // Full paths of the files the last extract() wrote.
    QStringList writtenPaths() const { return m_written; }

signals:
    void fileExtracted(const QString& name);
    void entryRefused(const QString& name);
    void fileFailed(const QString& name);
    void diskFull();
    void sizeLimitExceeded();

private:
    qint64 m_sizeLimit = std::numeric_limits<qint64>::max();
    bool m_moveAside = replacingNeedsMoveAside();
    QStringList m_written;
};
