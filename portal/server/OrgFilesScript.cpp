/*
 * Serves GET requests for files under the "orgs_files" folder of the configured file area. The
 * rest of the path after the script's path is split at "/", and each segment must pass
 * DownloadScript::isPlainName before the segments are joined onto that folder. The target must be
 * a regular file that is not a symbolic link, and so must each folder between it and the area
 * folder. The opened file goes into the response with a content type chosen from its suffix.
 */
#include "OrgFilesScript.h"

#include "DownloadScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

HttpResponse OrgFilesScript::handle(const HttpRequest& request) {
    if (request.method != "GET")
        return HttpResponse::text(405, "only GET\n");
    // For "/orgs_files/123/photos/1/a_t.jpg" this gives four segments; a single segment such as
    // "x.jpg" gives 404, so a file lying directly in the folder is never served.
    const QStringList segments = request.path.mid(path().size()).split(u'/');
    if (m_config.filesDir.isEmpty() || segments.size() < 2)
        return HttpResponse::text(404, "not found\n");
    QDir dir(QDir(m_config.filesDir).filePath(QStringLiteral("orgs_files")));
    for (const QString& segment : segments) {
        if (!DownloadScript::isPlainName(segment))
            return HttpResponse::text(404, "not found\n");
    }
    const QFileInfo info(dir.filePath(segments.join(u'/')));
    if (!info.isFile() || info.isSymLink())
        return HttpResponse::text(404, "not found\n");
    // No link on the way either.
    for (QFileInfo up(info.absolutePath()); up.absoluteFilePath() != dir.absolutePath();
         up = QFileInfo(up.absolutePath())) {
        // The length test ends the walk with 404 once it reaches a path no longer than the area
        // folder's without having matched it, so the loop cannot climb to the file system root.
        if (up.isSymLink() || up.absoluteFilePath().size() <= dir.absolutePath().size())
            return HttpResponse::text(404, "not found\n");
    }
    auto file = std::make_shared<QFile>(info.filePath());
    // A file that cannot be opened gets the same 404 as a missing one.
    if (!file->open(QIODevice::ReadOnly))
        return HttpResponse::text(404, "not found\n");
    const QString suffix = info.suffix().toLower();
    return HttpResponse::fromFile(
        std::move(file), suffix == u"jpg" || suffix == u"jpeg" ? "image/jpeg" : "application/octet-stream");
}
