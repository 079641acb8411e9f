// "/fp.php": the photo gallery and the receipt archives of an organization.
//
//   photo upload:  user, fname (GUID), photo_name, photo_note, org_inn, fsize, album_id, sfile
//                  -> photos/<album>/<GUID>.jpg, its preview <GUID>_t.jpg (at most 180 x 180 pixels)
//                     and the Photos row; a file that is no JPEG picture is refused
//   photo delete:  dfname (GUID), user, org_inn, album_id
//                  -> files and Photos row; "Сервер: файл не найден" when neither exists
//   album delete:  user, org_inn, delalbum_id -> the album's Photos rows, its Photo_albums row, its folder
//   receipts:      user, org_inn, fname "receipts", fsize, sfile -> receipts/receipts_<time>.zip
//
// The request must pass FileAccess; names and numbers are checked before they become paths.
#pragma once

#include "FileArea.h"
#include "PortalConfig.h"
#include "PortalScript.h"

class FileAccess;

class PhotoFileScript : public PortalScript {
public:
    explicit PhotoFileScript(const PortalConfig& config) : m_config(config) {}
    QString path() const override { return QStringLiteral("/fp.php"); }
    // Receipt archives may be larger than photos: their limit is the server's setting.
    qint64 maxBodySize() const override { return qMax(filearea::MaxFormSize, m_config.maxBodySize); }
    HttpResponse handle(const HttpRequest& request) override;

    // The preview of a photo: the picture scaled to fit 180 x 180 pixels, as JPEG; empty when the
    // bytes are no JPEG picture.
    static QByteArray makePreview(const QByteArray& jpeg);

private:
    HttpResponse uploadPhoto(FileAccess& access);
    HttpResponse deletePhoto(FileAccess& access);
    HttpResponse deleteAlbum(FileAccess& access);
    HttpResponse storeReceipts(FileAccess& access);

    const PortalConfig& m_config;
};
