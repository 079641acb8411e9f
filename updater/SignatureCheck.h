#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Ed25519 check of a detached signature: 64 raw bytes over the whole file, as made by
// "openssl pkeyutl -sign -rawin" (see sign-release.sh).

// Whether the signature is valid for the data under the raw 32-byte public key. A key or
// signature of the wrong size never verifies.
bool verifyEd25519(const QByteArray& publicKey, QByteArrayView data, const QByteArray& signature);

// The same over the contents of a file; false when the file can't be read.
bool verifyFileSignature(const QByteArray& publicKey, const QString& filePath, const QByteArray& signature);
