// Stored password hashes of portal users: "pbkdf2-sha256$<iterations>$<salt-hex>$<hash-hex>", the
// hash being PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes with a 32-byte result.
#pragma once

#include <QByteArray>
#include <QString>

// Whether the password matches the stored hash. A hash in another format never matches.
bool verifyPasswordHash(const QByteArray& password, const QString& stored);

// A stored hash of the password with the given salt.
QString makePasswordHash(const QByteArray& password, const QByteArray& salt, int iterations);
