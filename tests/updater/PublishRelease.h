#pragma once

#include <QByteArray>
#include <QString>

class LoopbackHttpServer;
class ReleaseSigner;

// The manifest text the release script writes for a file of that name, version and contents.
QByteArray releaseManifest(const QString& name, const QString& version, const QByteArray& data);

// Serves data at path as a signed release: path.manifest names it (by default the path's last
// segment, with the version of a "Domarix_<version>_setup.exe" name, else "1.0") and
// path.manifest.sig signs the manifest.
void publishRelease(LoopbackHttpServer& http, const ReleaseSigner& signer, const QString& path,
                    const QByteArray& data, const QString& name = QString(),
                    const QString& version = QString());
