/*
 * Shared helpers of the file scripts: reply builders, format checks for INN, GUID, album id,
 * document name and user digest, the paths of an organization's folders under filesDir, and file
 * writing. Every reply has status 200. ok carries "ok", and error carries its text as upper-case
 * hex of the UTF-8 bytes. writeFile refuses a path with a symbolic link below filesDir, creates
 * missing folders and writes through QSaveFile.
 */
#include "FileArea.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace filearea {

HttpResponse ok() {
    return HttpResponse::text(200, "ok");
}

HttpResponse error(const QString& text) {
    // Each UTF-8 byte becomes two upper-case hex digits; for example, the text "A" is sent as
    // "41".
    return HttpResponse::text(200, text.toUtf8().toHex().toUpper());
}

bool isInn(const QString& text) {
    // The \A and \z anchors make the whole text match: exactly 10 or exactly 12 digits.
    static const QRegularExpression re(QStringLiteral("\\A(?:[0-9]{10}|[0-9]{12})\\z"));
    return re.match(text).hasMatch();
}

bool isGuid(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return re.match(text).hasMatch();
}

bool isAlbumId(const QString& text) {
    static const QRegularExpression re(QStringLiteral("\\A[0-9]{1,9}\\z"));
    return re.match(text).hasMatch();
}

bool isDocName(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    // A GUID is 8+4+4+4+12 characters plus 4 hyphens, which is 36, so the first dot must come
    // right after it. Any later dot fails the character loop below.
    if (dot != 36 || !isGuid(text.left(dot)))
        return false;
    const QString ext = text.mid(dot + 1);
    if (ext.size() > 20)
        return false;
    for (const QChar c : ext) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            return false;
    }
    return true;
}

bool isUserHash(const QString& text) {
    static const QRegularExpression re(QStringLiteral("\\A[0-9A-Fa-f]{32}\\z"));
    return re.match(text).hasMatch();
}

QString orgDir(const PortalConfig& config, const QString& inn) {
    return QDir(config.filesDir).filePath(QStringLiteral("orgs_files/") + inn);
}

QString docsDir(const PortalConfig& config, const QString& inn) {
    return orgDir(config, inn) + QStringLiteral("/docs");
}

QString albumDir(const PortalConfig& config, const QString& inn, const QString& albumId) {
    // The album id goes through a number, so leading zeros are dropped; for example, "007" becomes
    // "photos/7".
    return orgDir(config, inn) + QStringLiteral("/photos/") + QString::number(albumId.toLongLong());
}

QString receiptsDir(const PortalConfig& config, const QString& inn) {
    // Outside orgs_files, which is served to anyone: the archives hold residents' receipts.
    return QDir(config.filesDir).filePath(QStringLiteral("receipts/") + inn);
}

bool linkOnPath(const PortalConfig& config, const QString& path) {
    // Both sides are cleaned and made absolute so they compare as text. The walk goes from the
    // path up to just below the root, testing each level for a link. A path outside the root
    // returns false at once.
    const QString root = QDir::cleanPath(QFileInfo(config.filesDir).absoluteFilePath());
    QString part = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (part.size() > root.size() && part.startsWith(root + u'/')) {
        if (QFileInfo(part).isSymLink())
            return true;
        part = QFileInfo(part).path();
    }
    return false;
}

bool writeFile(const PortalConfig& config, const QString& path, const QByteArray& data) {
    if (linkOnPath(config, path))
        return false;
    // mkpath creates every missing folder level and also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // On a short write, cancelWriting discards the temporary file and any existing file stays
    // untouched.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    // commit puts the new file in place only when all of the data was written.
    return file.commit();
}

} // namespace filearea
