#include "ZipExtractor.h"

#include "SafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

enum class WriteResult { Written, Failed, DiskFull };

bool isFolderEntry(const QString& name) {
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// Copies the current entry of the archive to the path; the path keeps its old contents unless
// the whole entry was read with a matching checksum and written.
WriteResult writeEntry(QuaZip& zip, const QString& path, QFile::Permissions permissions) {
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return WriteResult::Failed;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return WriteResult::Failed;
    char buffer[ChunkSize];
    qint64 read = 0;
    while ((read = entry.read(buffer, ChunkSize)) > 0) {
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
    if (!out.commit())
        return out.error() == QFileDevice::ResourceError ? WriteResult::DiskFull : WriteResult::Failed;
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (permissions != QFile::Permissions())
        QFile::setPermissions(path, permissions | rw);
    return WriteResult::Written;
}

} // namespace

bool ZipExtractor::extract(const QString& archivePath, const QString& folder) {
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return false;

    QList<QuaZipFileInfo64> entries;
    bool refused = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        if (!isSafeRelativeName(info.name)) {
            refused = true;
            emit entryRefused(info.name);
        }
        entries.append(info);
    }
    if (zip.getZipError() != UNZ_OK || refused)
        return false;

    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        const QuaZipFileInfo64& info = entries.at(index);
        const QString path = resolveInside(folder, info.name);
        if (path.isEmpty()) {
            emit entryRefused(info.name);
            continue;
        }
        if (isFolderEntry(info.name)) {
            if (!QDir().mkpath(path))
                emit fileFailed(info.name);
            continue;
        }
        if (info.isSymbolicLink()) {
            // Links are not recreated: one could point anywhere.
            emit entryRefused(info.name);
            continue;
        }
        const QString parent = QFileInfo(path).path();
        if (!QDir().mkpath(parent) || resolveInside(folder, info.name).isEmpty()) {
            emit fileFailed(info.name);
            continue;
        }
        const QFile::Permissions permissions =
            info.getPermissions() &
            (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
             QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        switch (writeEntry(zip, path, permissions)) {
        case WriteResult::Written:
            emit fileExtracted(info.name);
            break;
        case WriteResult::DiskFull:
            emit diskFull();
            emit fileFailed(info.name);
            break;
        case WriteResult::Failed:
            emit fileFailed(info.name);
            break;
        }
    }
    zip.close();
    return true;
}
