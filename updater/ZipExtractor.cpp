#include "ZipExtractor.h"

#include "FileAside.h"
#include "SafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

enum class WriteResult { Written, Failed, DiskFull, TooLarge };

bool isFolderEntry(const QString& name) {
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// Adds the file an entry name stands for to the set; false when it is there already. Letter case
// does not tell files apart (it doesn't on Windows).
bool insertNew(QSet<QString>& seen, const QString& name) {
    const QString key =
        QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).toCaseFolded();
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

// Gives the complete new file the path's name. With moveAside, a file already there is moved aside
// first (it may be in use), put back when the new one can't take its place, and removed where
// possible once the new one has.
bool commitReplacing(QSaveFile& out, const QString& path, bool moveAsideFirst) {
    QString aside;
    if (moveAsideFirst && QFileInfo(path).isFile()) {
        aside = moveAside(path);
        if (aside.isEmpty()) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        if (!aside.isEmpty())
            QFile::rename(aside, path);
        return false;
    }
    if (!aside.isEmpty())
        QFile::remove(aside);
    return true;
}

// Copies the current entry of the archive to the path; the path keeps its old contents unless
// the whole entry was read with a matching checksum and written. *budget is the number of bytes
// still allowed; what is written is taken from it.
WriteResult writeEntry(QuaZip& zip, const QString& path, QFile::Permissions permissions, qint64* budget,
                       bool moveAsideFirst) {
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return WriteResult::Failed;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return WriteResult::Failed;
    char buffer[ChunkSize];
    qint64 read = 0;
    while ((read = entry.read(buffer, ChunkSize)) > 0) {
        *budget -= read;
        if (*budget < 0) {
            out.cancelWriting();
            return WriteResult::TooLarge;
        }
        if (out.write(buffer, read) != read) {
            const bool full = out.error() == QFileDevice::ResourceError;
            out.cancelWriting();
            return full ? WriteResult::DiskFull : WriteResult::Failed;
        }
    }
    entry.close();
    if (read < 0 || entry.getZipError() != UNZ_OK) {
        out.cancelWriting();
        return WriteResult::Failed;
    }
    if (!commitReplacing(out, path, moveAsideFirst))
        return out.error() == QFileDevice::ResourceError ? WriteResult::DiskFull : WriteResult::Failed;
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (permissions != QFile::Permissions())
        QFile::setPermissions(path, permissions | rw);
    return WriteResult::Written;
}

} // namespace

bool ZipExtractor::extract(const QString& archivePath, const QString& folder) {
    m_written.clear();
    // What earlier updates had to leave aside is no longer in use by now, as a rule.
    removeLeftAside(folder);
    QuaZip zip(archivePath);
    // Names without the Unicode flag are in the OEM code page of Russian Windows.
    zip.setFileNameCodec("IBM866");
    if (!zip.open(QuaZip::mdUnzip))
        return false;

    // Every entry is checked before anything is written.
    QList<QuaZipFileInfo64> entries;
    QSet<QString> seen;
    bool refused = false;
    qint64 declaredSize = 0;
    bool tooLarge = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        // Links are not recreated (one could point anywhere); two entries for one file would
        // overwrite each other.
        if (!isSafeRelativeName(info.name) || info.isSymbolicLink() || !insertNew(seen, info.name)) {
            refused = true;
            emit entryRefused(info.name);
        }
        // Sizes as the archive declares them; what is really written is counted again below.
        if (info.uncompressedSize > quint64(m_sizeLimit - declaredSize))
            tooLarge = true;
        else
            declaredSize += qint64(info.uncompressedSize);
        entries.append(info);
    }
    if (zip.getZipError() != UNZ_OK || refused)
        return false;
    if (tooLarge) {
        emit sizeLimitExceeded();
        return false;
    }

    bool complete = true;
    qint64 budget = m_sizeLimit;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        const QuaZipFileInfo64& info = entries.at(index);
        const QString path = resolveInside(folder, info.name);
        if (path.isEmpty()) {
            emit entryRefused(info.name);
            complete = false;
            continue;
        }
        if (isFolderEntry(info.name)) {
            if (!QDir().mkpath(path)) {
                emit fileFailed(info.name);
                complete = false;
            }
            continue;
        }
        const QString parent = QFileInfo(path).path();
        if (!QDir().mkpath(parent) || resolveInside(folder, info.name).isEmpty()) {
            emit fileFailed(info.name);
            complete = false;
            continue;
        }
        const QFile::Permissions permissions =
            info.getPermissions() &
            (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
             QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        switch (writeEntry(zip, path, permissions, &budget, m_moveAside)) {
        case WriteResult::Written:
            m_written.append(path);
            emit fileExtracted(info.name);
            break;
        case WriteResult::DiskFull:
            emit diskFull();
            emit fileFailed(info.name);
            complete = false;
            break;
        case WriteResult::Failed:
            emit fileFailed(info.name);
            complete = false;
            break;
        case WriteResult::TooLarge:
            emit fileFailed(info.name);
            emit sizeLimitExceeded();
            zip.close();
            return false;
        }
    }
    zip.close();
    return complete;
}
