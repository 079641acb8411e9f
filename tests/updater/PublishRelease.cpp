/*
 * Publishes one release on the test server under three paths: the data at path, a manifest at path
 * + ".manifest", and the signer's signature of that manifest at path + ".manifest.sig". The
 * manifest holds name, version and the hex SHA-256 of the data, one per line.
 */
#include "PublishRelease.h"

#include "LoopbackHttpServer.h"
#include "ReleaseSigner.h"

#include <QCryptographicHash>
#include <QRegularExpression>

QByteArray releaseManifest(const QString& name, const QString& version, const QByteArray& data) {
    return "name=" + name.toUtf8() + "\nversion=" + version.toUtf8() +
           "\nsha256=" + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n";
}

void publishRelease(LoopbackHttpServer& http, const ReleaseSigner& signer, const QString& path,
                    const QByteArray& data, const QString& name, const QString& version) {
    // Only a null argument counts as not given: an empty but non-null name or version is used as
    // it stands. A missing name defaults to the last path segment; a missing version comes from a
    // setup file name matching the pattern, and is "1.0" otherwise.
    const QString fileName = name.isNull() ? path.mid(path.lastIndexOf('/') + 1) : name;
    QString fileVersion = version;
    if (fileVersion.isNull()) {
        static const QRegularExpression setup(QStringLiteral("^Domarix_(.+)_setup\\.exe$"));
        const QRegularExpressionMatch match = setup.match(fileName);
        fileVersion = match.hasMatch() ? match.captured(1) : QStringLiteral("1.0");
    }
    const QByteArray manifest = releaseManifest(fileName, fileVersion, data);
    http.serve(path, data);
    http.serve(path + ".manifest", manifest);
    http.serve(path + ".manifest.sig", signer.sign(manifest));
}
