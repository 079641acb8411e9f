/*
 * Uploads or deletes a file in an organization's docs folder once FileAccess has passed the
 * request. The sfile field selects an upload, otherwise fname selects a delete, and anything else
 * is a bad request. Each name must pass isDocName before it is joined to the folder. Failures are
 * answered through filearea::error.
 */
#include "DocFileScript.h"

#include "FileAccess.h"
#include "FileArea.h"
#include "UploadedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

HttpResponse DocFileScript::handle(const HttpRequest& request) {
    FileAccess access(m_config, request);
    if (auto refused = access.refusal())
        return *refused;
    const MultipartForm& form = access.form();
    const QString docs = filearea::docsDir(m_config, access.inn());

    // sfile is tested first, so a form carrying both sfile and fname is treated as an upload.
    if (form.has(QStringLiteral("sfile"))) {
        const QString name = form.text(QStringLiteral("dfilename"));
        if (!filearea::isDocName(name))
            return filearea::error(filearea::BadRequest);
        // uploadedFileRefusal applies the size rules before anything is written.
        if (auto refused = uploadedFileRefusal(form))
            return *refused;
        if (!filearea::writeFile(m_config, QDir(docs).filePath(name),
                                 form.part(QStringLiteral("sfile"))->content))
            return filearea::error(filearea::StoreFailed);
        return filearea::ok();
    }

    if (form.has(QStringLiteral("fname"))) {
        const QString name = form.text(QStringLiteral("fname"));
        if (!filearea::isDocName(name))
            return filearea::error(filearea::BadRequest);
        const QFileInfo file(QDir(docs).filePath(name));
        // A path that is not a regular file, or that has a symbolic link under the files root, is
        // answered NotFound, so removal never goes through a link.
        if (!file.isFile() || filearea::linkOnPath(m_config, file.filePath()))
            return filearea::error(filearea::NotFound);
        // A file that exists but cannot be removed gives StoreFailed rather than NotFound.
        if (!QFile::remove(file.filePath()))
            return filearea::error(filearea::StoreFailed);
        return filearea::ok();
    }
    return filearea::error(filearea::BadRequest);
}
