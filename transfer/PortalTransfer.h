#pragma once

#include "TransferResult.h"

#include <QImage>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The portal's file transfer: documents go to the script "/fm.php", photos, albums and receipt
// archives to "/fp.php"; photo previews are read back by GET. Every POST is multipart form data
// whose first fields identify the user (`user`, PortalUserHash) and the organization (`org_inn`);
// the portal answers "ok" or an error text in hexadecimal digits, which is decoded.
//
// All transfers go through the one HTTP client of the link (the main window's), one at a time. A
// transfer waits for its reply while the program keeps painting (user input is held back), shows
// its progress on the link's progress bar, returns the bar to 0 in every case, and is ended with an
// error when no byte moved for TTransferLink::timeoutMs.
//
// Errors: a file over MaxUploadSize is refused before anything is sent, and an error reply of the
// portal refuses the transfer: the routine returns the refusal with the message the user is to be
// shown (TTransferResult), and shows nothing itself. A connection failure, an HTTP error status, the
// time limit or a file that cannot be read throw EDomarixError, which ends the command and is shown
// by the command dispatcher.

// What the transfers need from the program. The main window sets it when it is created; tests set
// their own.
struct TTransferLink {
    QNetworkAccessManager* http = nullptr;
    QString portalAddress; // e.g. "http://127.0.0.1:8080", without a trailing "/"
    std::function<QString()> orgINN;
    std::function<QString()> userHash;      // the `user` field; PortalUserHash when not set
    std::function<void(int)> progressStart; // the bar's maximum; the position goes to its minimum
    std::function<void(int)> progressSet;   // the bar's position
    int timeoutMs = 120000;                 // a request that moves no byte for this long is ended
};
void SetTransferLink(TTransferLink link);
const TTransferLink& TransferLink();

// The largest file a document or photo upload sends: 10 MiB.
inline constexpr qint64 MaxUploadSize = 10485760;

// A local file as it was uploaded: the GUID it is stored under on the portal, its name without
// extension, its extension in lower case without the dot (empty when it has none) and its size.
struct TUploadedFile {
    QString guid;
    QString name;
    QString ext;
    qint64 size = 0;
    // The document's server name: GUID + "." + extension.
    QString ServerName() const { return guid + u'.' + ext; }
};

// Uploads a document; when done, `file` describes it and the caller writes its rows.
TTransferResult UploadDocFile(const QString& path, TUploadedFile& file);
// Deletes a document file by its server name; a file the portal no longer holds counts as deleted.
TTransferResult DeleteDocFile(const QString& serverName);
// Uploads a photo into an album; when done, the portal has stored it, made its preview and written
// its Photos row (photo_name = name + "." + ext, photo_note = name).
TTransferResult UploadPhotoFile(const QString& path, int albumId, TUploadedFile& file);
// Deletes a photo with its preview and its Photos row; a photo already gone counts as deleted.
TTransferResult DeletePhotoFile(const QString& guid, int albumId);
// Deletes an album with its photos and their rows.
TTransferResult DeleteAlbum(int albumId);
// Sends a ZIP archive of receipts (no size limit of the client). Done, its message is "Передача
// файла завершена" with the file's name and size, for the user to be told.
TTransferResult UploadReceipts(const QString& path);

// The address of a photo's preview on the portal.
QString PhotoThumbUrl(int albumId, const QString& guid);
// Reads a photo's preview into `target`; any failure puts `placeholder` there instead (never throws,
// never reports).
void FetchPhotoThumb(int albumId, const QString& guid, QImage& target, const QImage& placeholder);

// The size in bytes of the first file the path finds (the name may hold * and ?), 0 when none.
qint64 GetFileSize(const QString& path);
// The name parts of a local file: the name without folder and extension, and the extension in lower
// case (the text after the last ".", empty when there is none; a leading "." starts the name).
void SplitFileName(const QString& path, QString& name, QString& ext);
