/*
 * Handles an organization's photo and receipt form posts. handle first lets FileAccess check the
 * request, then picks one action by which fields are present: album delete, photo delete,
 * receipts, photo upload. An upload writes the photo and its preview before adding the Photos row,
 * and removes the files if the insert fails. Deletes change the database first and remove files
 * afterwards. File paths are built by filearea helpers only after the GUID and album id have
 * passed their checks.
 */
#include "PhotoFileScript.h"

#include "FileAccess.h"
#include "FileArea.h"
#include "ServerLog.h"
#include "UploadedFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString photoPath(const QString& album, const QString& guid) {
    return QDir(album).filePath(guid + QStringLiteral(".jpg"));
}

QString previewPath(const QString& album, const QString& guid) {
    return QDir(album).filePath(guid + QStringLiteral("_t.jpg"));
}

// Logs the driver's error under the action's name; callers answer DatabaseFailed.
bool exec(QSqlQuery& q, const char* what) {
    if (q.exec())
        return true;
    logLine(QStringLiteral("%1: %2").arg(QLatin1String(what), q.lastError().text()));
    return false;
}

} // namespace

QByteArray PhotoFileScript::makePreview(const QByteArray& jpeg) {
    QBuffer source;
    source.setData(jpeg);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, "JPEG");
    // Reads only the header's dimensions; a size that cannot be read means the bytes are not a
    // usable JPEG.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // Decoded at about the preview's size (JPEG scales while decoding): a large photo is never held
    // whole in memory.
    const QSize bound = size.scaled(180, 180, Qt::KeepAspectRatio);
    // For a 4000 x 3000 photo the bound is 180 x 135. Its width exceeds 360, so the picture is
    // decoded at 360 x 270 and then smoothed down. A picture no wider than twice the bound is
    // decoded at full size.
    if (size.width() > 2 * bound.width())
        reader.setScaledSize(size.scaled(bound * 2, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    const QImage preview = picture.scaled(180, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Quality 85; a failed encode gives an empty result, which the caller treats as no JPEG.
    if (!preview.save(&buffer, "JPEG", 85))
        return {};
    return out;
}

HttpResponse PhotoFileScript::handle(const HttpRequest& request) {
    FileAccess access(m_config, request);
    if (auto refused = access.refusal())
        return *refused;
    const MultipartForm& form = access.form();
    if (form.has(QStringLiteral("delalbum_id")))
        return deleteAlbum(access);
    if (form.has(QStringLiteral("dfname")))
        return deletePhoto(access);
    // The receipts test must come before the plain "sfile" test, since both requests carry
    // "sfile".
    if (form.has(QStringLiteral("sfile")) && form.text(QStringLiteral("fname")) == QLatin1String("receipts"))
        return storeReceipts(access);
    if (form.has(QStringLiteral("sfile")))
        return uploadPhoto(access);
    return filearea::error(filearea::BadRequest);
}

HttpResponse PhotoFileScript::uploadPhoto(FileAccess& access) {
    const MultipartForm& form = access.form();
    const QString guid = form.text(QStringLiteral("fname"));
    const QString albumId = form.text(QStringLiteral("album_id"));
    // Both values are checked before they take part in any path.
    if (!filearea::isGuid(guid) || !filearea::isAlbumId(albumId))
        return filearea::error(filearea::BadRequest);
    // Photos are checked without the server-wide limit that storeReceipts passes.
    if (auto refused = uploadedFileRefusal(form))
        return *refused;
    // handle routes here only when "sfile" is present, so part() is not null.
    const QByteArray photo = form.part(QStringLiteral("sfile"))->content;
    // The preview doubles as the JPEG check: no preview means the upload is refused.
    const QByteArray preview = makePreview(photo);
    if (preview.isEmpty())
        return filearea::error(filearea::NotJpeg);

    const QString album = filearea::albumDir(m_config, access.inn(), albumId);
    // A GUID names one photo: an upload under one in use would replace that photo's files.
    QSqlQuery used(access.database());
    used.prepare(QStringLiteral("SELECT 1 FROM Photos WHERE photo_guid = ?"));
    used.addBindValue(guid);
    if (!exec(used, "photo upload"))
        return filearea::error(filearea::DatabaseFailed);
    // exists() follows links and is false for a dangling one; the isSymLink test refuses that case
    // too, so nothing is written through a link.
    if (used.next() || QFileInfo::exists(photoPath(album, guid)) ||
        QFileInfo(photoPath(album, guid)).isSymLink())
        return filearea::error(filearea::AlreadyExists);
    if (!filearea::writeFile(m_config, photoPath(album, guid), photo) ||
        !filearea::writeFile(m_config, previewPath(album, guid), preview)) {
        // Covers a failed preview write after the photo was stored.
        QFile::remove(photoPath(album, guid));
        return filearea::error(filearea::StoreFailed);
    }
    // The row is added only after both files exist.
    QSqlQuery q(access.database());
    q.prepare(QStringLiteral("INSERT INTO Photos (photo_guid, org_inn, album_id, photo_name, photo_note) "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(guid);
    q.addBindValue(access.inn());
    q.addBindValue(albumId.toInt());
    q.addBindValue(form.text(QStringLiteral("photo_name")));
    q.addBindValue(form.text(QStringLiteral("photo_note")));
    if (!exec(q, "photo upload")) {
        // No file without its row.
        QFile::remove(photoPath(album, guid));
        QFile::remove(previewPath(album, guid));
        return filearea::error(filearea::DatabaseFailed);
    }
    return filearea::ok();
}

HttpResponse PhotoFileScript::deletePhoto(FileAccess& access) {
    const MultipartForm& form = access.form();
    const QString guid = form.text(QStringLiteral("dfname"));
    const QString albumId = form.text(QStringLiteral("album_id"));
    if (!filearea::isGuid(guid) || !filearea::isAlbumId(albumId))
        return filearea::error(filearea::BadRequest);
    const QString album = filearea::albumDir(m_config, access.inn(), albumId);
    // Refuses before anything is deleted when a link lies on the photo's path.
    if (filearea::linkOnPath(m_config, photoPath(album, guid)))
        return filearea::error(filearea::StoreFailed);
    QSqlQuery q(access.database());
    q.prepare(QStringLiteral("DELETE FROM Photos WHERE photo_guid = ? AND org_inn = ?"));
    q.addBindValue(guid);
    q.addBindValue(access.inn());
    if (!exec(q, "photo delete"))
        return filearea::error(filearea::DatabaseFailed);
    // Only rows of this organization are deleted and counted.
    const bool hadRow = q.numRowsAffected() > 0;
    // Taken before the removal, so the answer reflects what existed.
    const bool hadFile = QFileInfo(photoPath(album, guid)).isFile();
    QFile::remove(photoPath(album, guid));
    QFile::remove(previewPath(album, guid));
    // NotFound only when there was neither a row nor a file; either one alone counts as a
    // deletion.
    if (!hadRow && !hadFile)
        return filearea::error(filearea::NotFound);
    return filearea::ok();
}

HttpResponse PhotoFileScript::deleteAlbum(FileAccess& access) {
    const QString albumId = access.form().text(QStringLiteral("delalbum_id"));
    if (!filearea::isAlbumId(albumId))
        return filearea::error(filearea::BadRequest);
    // Never empties a folder outside the area through a link.
    const QString album = filearea::albumDir(m_config, access.inn(), albumId);
    if (filearea::linkOnPath(m_config, album))
        return filearea::error(filearea::StoreFailed);
    QSqlDatabase db = access.database();
    // Both deletions share one transaction, and a failure in either rolls back both.
    db.transaction();
    for (const QString& table : {QStringLiteral("Photos"), QStringLiteral("Photo_albums")}) {
        QSqlQuery q(db);
        // The table name comes from the fixed list above; the organization and album id are bound
        // values.
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE org_inn = ? AND album_id = ?").arg(table));
        q.addBindValue(access.inn());
        q.addBindValue(albumId.toInt());
        if (!exec(q, "album delete")) {
            db.rollback();
            return filearea::error(filearea::DatabaseFailed);
        }
    }
    if (!db.commit())
        return filearea::error(filearea::DatabaseFailed);
    // The folder is removed only after the commit succeeds.
    QDir(album).removeRecursively();
    return filearea::ok();
}

HttpResponse PhotoFileScript::storeReceipts(FileAccess& access) {
    // Archives are checked against the server's own body limit, which may exceed the photo limit.
    if (auto refused = uploadedFileRefusal(access.form(), m_config.maxBodySize))
        return *refused;
    const QString name =
        QStringLiteral("receipts_%1.zip")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")));
    if (!filearea::writeFile(m_config, QDir(filearea::receiptsDir(m_config, access.inn())).filePath(name),
                             access.form().part(QStringLiteral("sfile"))->content))
        return filearea::error(filearea::StoreFailed);
    return filearea::ok();
}
