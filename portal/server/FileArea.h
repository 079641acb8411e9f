// The portal's file area for organizations (FILES/orgs_files) and what the file scripts share:
// checks of every name and number that becomes part of a path, the folders, the replies, and the
// check of the user who asks.
//
//   orgs_files/<INN>/docs/<GUID>.<ext>                documents (building, organization, findings)
//   orgs_files/<INN>/photos/<album>/<GUID>.jpg        photos, with their previews <GUID>_t.jpg
//   receipts/<INN>/receipts_<time>.zip                receipt archives, outside the public orgs_files
//
// A script answers "ok" on success; any other reply is an error text in UTF-8, sent as hexadecimal
// digits (the client decodes it with hex2str).
#pragma once

#include "HttpResponse.h"
#include "PortalConfig.h"

#include <QString>

namespace filearea {

// The largest file the scripts take: 10 MiB.
inline constexpr qint64 MaxFileSize = 10 * 1024 * 1024;
// The largest form that carries such a file: the file and room for the other fields.
inline constexpr qint64 MaxFormSize = MaxFileSize + 64 * 1024;

// The error texts of the scripts.
inline const QString NotFound = QStringLiteral("Сервер: файл не найден");
inline const QString UnknownUser =
    QStringLiteral("Сервер: пользователь не имеет доступа к файлам организации");
inline const QString BadRequest = QStringLiteral("Сервер: неверный запрос");
inline const QString TooLarge = QStringLiteral("Сервер: размер файла превышает 10 МБ");
inline const QString SizeMismatch = QStringLiteral("Сервер: файл передан не полностью");
inline const QString NotJpeg = QStringLiteral("Сервер: файл не является изображением JPEG");
inline const QString StoreFailed = QStringLiteral("Сервер: не удалось сохранить файл");
inline const QString DatabaseFailed = QStringLiteral("Сервер: ошибка базы данных");
inline const QString AlreadyExists = QStringLiteral("Сервер: файл с таким именем уже есть");

HttpResponse ok();
HttpResponse error(const QString& text);

// An INN: 10 or 12 digits.
bool isInn(const QString& text);
// A GUID in the form 8-4-4-4-12 of hexadecimal digits.
bool isGuid(const QString& text);
// An album number: decimal digits only, at most 9 of them.
bool isAlbumId(const QString& text);
// A document's server name: GUID + "." + extension, the extension letters, digits, "_" or "-"
// (possibly none).
bool isDocName(const QString& text);
// A user digest: 32 hexadecimal digits.
bool isUserHash(const QString& text);

// The folders of an organization; every argument must have passed its check above.
QString orgDir(const PortalConfig& config, const QString& inn);
QString docsDir(const PortalConfig& config, const QString& inn);
QString albumDir(const PortalConfig& config, const QString& inn, const QString& albumId);
QString receiptsDir(const PortalConfig& config, const QString& inn);

// Whether a link stands anywhere on the path below the file area, the last part included: writing
// or deleting there would reach outside the area.
bool linkOnPath(const PortalConfig& config, const QString& path);

// Writes the file (creating its folder); false on any failure, leaving no partial file behind, and
// when a link stands on the path.
bool writeFile(const PortalConfig& config, const QString& path, const QByteArray& data);

} // namespace filearea
