/*
 * Parses the signed key=value manifest, takes the version out of a setup file name and hashes a
 * file, so that a caller can compare all three. The parser refuses the whole text at the first
 * malformed line.
 */
#include "ReleaseManifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr qsizetype Sha256Size = 32;

} // namespace

std::optional<ReleaseManifest> parseReleaseManifest(const QByteArray& text) {
    std::optional<QString> name;
    std::optional<QString> version;
    std::optional<QByteArray> sha256;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Lines ending in CR have that character stripped, so CRLF text parses the same as LF text.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        // A line without '=' or starting with '=' refuses the whole manifest, not just that line.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        // A pointer to either text field lets name and version share the duplicate and empty
        // checks; an unknown key yields null.
        std::optional<QString>* field = key == "name" ? &name : key == "version" ? &version : nullptr;
        if (field) {
            if (field->has_value() || value.isEmpty())
                return std::nullopt;
            *field = value;
        } else if (key == "sha256") {
            // A repeated sha256 or one that isn't 64 hex digits refuses the manifest; keys other
            // than the three known ones fall through and are ignored.
            if (sha256 || !hex.match(value).hasMatch())
                return std::nullopt;
            sha256 = QByteArray::fromHex(value.toLatin1());
        }
    }
    // All three fields must be present; the size test repeats the 32-byte rule that the hex
    // pattern already implies.
    if (!name || !version || !sha256 || sha256->size() != Sha256Size)
        return std::nullopt;
    return ReleaseManifest{*name, *version, *sha256};
}

QString versionOfSetupName(const QString& name) {
    // The greedy (.+) takes everything between the prefix and "_setup.exe", in any letter case, so
    // a name ending "_2.1_SETUP.EXE" yields "2.1".
    static const QRegularExpression setup(QStringLiteral("^Domarix_(.+)_setup\\.exe$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = setup.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray fileSha256(const QString& filePath) {
    QFile file(filePath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData fails on a read error; the empty result then never equals a 32-byte hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}
