#include "ZipExtractor.h"

#include "FileAside.h"
#include "SafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "ZipArchive.h"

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

// Copies an entry of the archive to the path; the path keeps its old contents unless the whole
// entry was read with a matching checksum and written. *budget is the number of bytes still
// allowed; what is written is taken from it.
WriteResult writeEntry(ZipArchive& zip, const ZipArchive::Entry& entry, const QString& path,
                       QFile::Permissions permissions, qint64* budget, bool moveAsideFirst) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return WriteResult::Failed;
    WriteResult stop = WriteResult::Failed;
    const bool read = zip.read(entry, [&](const char* data, qint64 count) {
        *budget -= count;
        if (*budget < 0) {
            stop = WriteResult::TooLarge;
            return false;
        }
        if (out.write(data, count) != count) {
            stop = out.error() == QFileDevice::ResourceError ? WriteResult::DiskFull : WriteResult::Failed;
            return false;
        }
        return true;
    });
    if (!read) {
        out.cancelWriting();
        return stop;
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
    ZipArchive zip(archivePath);
    if (!zip.open())
        return false;

    // Every entry is checked before anything is written.
    QSet<QString> seen;
    bool refused = false;
    qint64 declaredSize = 0;
    bool tooLarge = false;
    for (const ZipArchive::Entry& info : zip.entries()) {
        // Links are not recreated (one could point anywhere); two entries for one file would
        // overwrite each other.
        if (!isSafeRelativeName(info.name) || info.isSymbolicLink() || !insertNew(seen, info.name)) {
            refused = true;
            emit entryRefused(info.name);
        }
        // Sizes as the archive declares them; what is really written is counted again below.
        if (info.size > quint64(m_sizeLimit - declaredSize))
            tooLarge = true;
        else
            declaredSize += qint64(info.size);
    }
    if (refused)
        return false;
    if (tooLarge) {
        emit sizeLimitExceeded();
        return false;
    }

    bool complete = true;
    qint64 budget = m_sizeLimit;
    for (const ZipArchive::Entry& info : zip.entries()) {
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
            info.permissions() &
            (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
             QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        switch (writeEntry(zip, info, path, permissions, &budget, m_moveAside)) {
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
            return false;
        }
    }
    return complete;
}
