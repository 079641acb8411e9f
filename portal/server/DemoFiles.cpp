/*
 * Writes placeholder files for the document and photo rows of the portal database: a short UTF-8
 * text per document, and a generated JPEG plus its preview per photo. One DbConnection serves both
 * queries. Rows whose INN, GUID, album or name fail the filearea checks are skipped, as are files
 * already present, so a second run writes only what is missing. The result counts written
 * documents plus written photo pairs.
 */
#include "DemoFiles.h"

#include "DbConnection.h"
#include "FileArea.h"
#include "PhotoFileScript.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A picture of 640 x 480 pixels in a colour taken from the photo's GUID, with a lighter band.
QByteArray demoPhoto(const QString& guid) {
    // The MD5 of the GUID makes the colour stable: the same GUID always yields the same picture.
    const QByteArray digest = QCryptographicHash::hash(guid.toLatin1(), QCryptographicHash::Md5);
    // Each channel byte is halved and raised by 40, giving 40 to 167. For example, byte 255 gives
    // 127 + 40 = 167, and byte 0 gives 40.
    const QColor colour(quint8(digest[0]) / 2 + 40, quint8(digest[1]) / 2 + 40, quint8(digest[2]) / 2 + 40);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(colour);
    // Rows 300 to 379 across the full width form the band, drawn 150% lighter.
    for (int y = 300; y < 380; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixelColor(x, y, colour.lighter(150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is encoded at quality 80 into the in-memory buffer.
    picture.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

int seedDemoFiles(const PortalConfig& config, QString* error) {
    DbConnection db(config);
    if (!db.isOpen()) {
        *error = db.error();
        return -1;
    }
    int written = 0;
    QSqlQuery docs(db.database());
    if (!docs.exec(QStringLiteral("SELECT doc_guid, org_inn, file_name, file_ext FROM Documents"))) {
        *error = docs.lastError().text();
        return -1;
    }
    while (docs.next()) {
        const QString guid = docs.value(0).toString(), inn = docs.value(1).toString();
        // The stored file name is the GUID plus the extension; file_name only appears in the text
        // of the file.
        const QString name = guid + u'.' + docs.value(3).toString();
        if (!filearea::isInn(inn) || !filearea::isDocName(name))
            continue;
        const QString path = QDir(filearea::docsDir(config, inn)).filePath(name);
        if (QFileInfo::exists(path))
            continue;
        const QString text =
            QStringLiteral("Демонстрационный документ «%1».\r\n").arg(docs.value(2).toString());
        if (filearea::writeFile(config, path, text.toUtf8()))
            ++written;
    }
    QSqlQuery photos(db.database());
    if (!photos.exec(QStringLiteral("SELECT photo_guid, org_inn, album_id FROM Photos"))) {
        *error = photos.lastError().text();
        return -1;
    }
    while (photos.next()) {
        const QString guid = photos.value(0).toString(), inn = photos.value(1).toString();
        const QString album = photos.value(2).toString();
        if (!filearea::isInn(inn) || !filearea::isGuid(guid) || !filearea::isAlbumId(album))
            continue;
        const QDir dir(filearea::albumDir(config, inn, album));
        // Only the preview's presence is checked, so a photo whose preview is missing gets both
        // files written again.
        if (QFileInfo::exists(dir.filePath(guid + QStringLiteral("_t.jpg"))))
            continue;
        const QByteArray photo = demoPhoto(guid);
        // The preview is made from the same JPEG bytes. Because && short-circuits, no preview is
        // written when the main file fails, and the pair counts only when both files succeed.
        if (filearea::writeFile(config, dir.filePath(guid + QStringLiteral(".jpg")), photo) &&
            filearea::writeFile(config, dir.filePath(guid + QStringLiteral("_t.jpg")),
                                PhotoFileScript::makePreview(photo)))
            ++written;
    }
    return written;
}
