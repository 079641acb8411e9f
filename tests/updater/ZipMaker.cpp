/*
 * Builds ZIP archives for the tests with QuaZip, writing each entry's name exactly as given,
 * either into a file (makeZip) or into memory (zipBytes); both go through writeEntries. ZipNames
 * sets how the names are encoded, and any failing open, write or close makes the result false or
 * an empty array.
 */
#include "ZipMaker.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

bool writeEntries(QuaZip& zip, const QList<QPair<QString, QByteArray>>& entries, ZipNames names) {
    if (names == ZipNames::Cp866)
        zip.setFileNameCodec("IBM866");
    zip.setUtf8Enabled(names == ZipNames::Utf8);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, contents] : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(contents) != contents.size())
            return false;
        file.close();
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

} // namespace

bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries, ZipNames names) {
    QuaZip zip(path);
    return writeEntries(zip, entries, names);
}

QByteArray zipBytes(const QList<QPair<QString, QByteArray>>& entries) {
    QBuffer buffer;
    QuaZip zip(&buffer);
    return writeEntries(zip, entries, ZipNames::Local) ? buffer.data() : QByteArray();
}
