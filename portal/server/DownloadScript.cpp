/*
 * Serves files from the download folder under filesDir by plain name. isPlainName rejects names
 * that could step out of the folder before any path is built. handle then checks that the target
 * is a regular, non-link file directly in that folder, and only then opens it and hands it to
 * HttpResponse::fromFile.
 */
#include "DownloadScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool DownloadScript::isPlainName(const QString& name) {
    // A leading dot rules out ".", ".." and hidden names.
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

HttpResponse DownloadScript::handle(const HttpRequest& request) {
    if (request.method != "GET") {
        // A 405 reply carries Allow: GET so the client learns the accepted method.
        HttpResponse refused = HttpResponse::text(405, "only GET\n");
        refused.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET")));
        return refused;
    }
    // The name is the part of the path after "/download/"; for example, "/download/setup.exe"
    // gives "setup.exe".
    const QString name = request.path.mid(path().size());
    // Without a configured files folder, nothing is served.
    if (m_config.filesDir.isEmpty() || !isPlainName(name))
        return HttpResponse::text(404, "not found\n");

    const QString folder = QDir(m_config.filesDir).filePath(QStringLiteral("download"));
    const QFileInfo info(QDir(folder).filePath(name));
    // Comparing the file's parent with the folder refuses any name that resolves somewhere other
    // than directly inside it.
    if (info.isSymLink() || !info.isFile() || info.absolutePath() != QFileInfo(folder).absoluteFilePath())
        return HttpResponse::text(404, "not found\n");
    auto file = std::make_shared<QFile>(info.filePath());
    if (!file->open(QIODevice::ReadOnly))
        return HttpResponse::text(404, "not found\n");
    return HttpResponse::fromFile(std::move(file), "application/octet-stream");
}
