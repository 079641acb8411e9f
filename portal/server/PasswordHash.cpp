/*
 * Checks and makes stored password hashes with OpenSSL's PBKDF2-HMAC-SHA256. verifyPasswordHash
 * splits the stored value at "$". It bounds the round count and checks both hex fields and the
 * stored key length, then derives the key again from the password and the stored salt. The two
 * keys are compared in constant time. makePasswordHash writes the same four fields in the same
 * order.
 */
#include "PasswordHash.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

constexpr int KeySize = 32;
// More rounds than this are refused rather than computed: a stored value must not stall the server.
constexpr int MaxIterations = 5'000'000;

// Returns an empty array when OpenSSL reports failure; callers detect this by its size.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int size) {
    QByteArray out(size, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), size, reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

bool isHex(const QString& s) {
    // An empty or odd-length field is refused, since fromHex reads digits in pairs.
    if (s.isEmpty() || s.size() % 2 != 0)
        return false;
    for (const QChar c : s) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

bool verifyPasswordHash(const QByteArray& password, const QString& stored) {
    // Trimming lets a stored value with trailing whitespace or a newline still match.
    // "pbkdf2-sha256$100000$ab12$<64 hex digits>" splits into exactly four parts.
    const QStringList parts = stored.trimmed().split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations || !isHex(parts[2]) || !isHex(parts[3]))
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // The key must be 32 bytes, which is 64 hex digits.
    if (expected.size() != KeySize)
        return false;
    const QByteArray actual = pbkdf2(password, salt, iterations, KeySize);
    // CRYPTO_memcmp takes the same time wherever the bytes differ. The size test turns a failed
    // derivation, which is empty, into a mismatch.
    return actual.size() == KeySize && CRYPTO_memcmp(actual.constData(), expected.constData(), KeySize) == 0;
}

QString makePasswordHash(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(pbkdf2(password, salt, iterations, KeySize).toHex()));
}
