/*
 * Returns the error for the first failed check: the sfile part is missing or not a file, it is too
 * large, or fsize is not a number or not its byte count. Returns nothing when every check passes.
 */
#include "UploadedFile.h"

#include "FileArea.h"

std::optional<HttpResponse> uploadedFileRefusal(const MultipartForm& form, qint64 maxSize) {
    const MultipartPart* file = form.part(QStringLiteral("sfile"));
    if (!file || !file->isFile)
        return filearea::error(filearea::BadRequest);
    if (file->content.size() > maxSize)
        return filearea::error(filearea::TooLarge);
    bool numeric = false;
    const qint64 announced = form.text(QStringLiteral("fsize")).toLongLong(&numeric);
    if (!numeric || announced != file->content.size())
        return filearea::error(filearea::SizeMismatch);
    return std::nullopt;
}
