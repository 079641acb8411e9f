/*
 * Builds the stored PBKDF2-SHA256 password record for a portal user, and inserts a user with such
 * a record into a test database, reading the new row's id back by login.
 */
#include "PortalUsers.h"

#include "Format.h"
#include "SQLUtils.h"
#include "TestDb.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

QString PortalPasswordRecord(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray pass = password.toUtf8();
    // The derived key is 32 bytes, the size of a SHA-256 digest, and PKCS5_PBKDF2_HMAC fills it in
    // place.
    QByteArray hash(32, '\0');
    PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                      EVP_sha256(), int(hash.size()), reinterpret_cast<unsigned char*>(hash.data()));
    // Salt and hash are written as lowercase hex. A 16-byte salt and this 32-byte hash with 1000
    // iterations give "pbkdf2-sha256$1000$" followed by 32 hex digits, "$" and 64 hex digits.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

int AddPortalUser(TestDb& db, const QString& login, const QString& password, const QString& orgInn,
                  bool isAdmin) {
    QByteArray salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
    // The iteration count is written into the record next to the salt.
    const QString stored = PortalPasswordRecord(password, salt, 1000);
    // An empty orgInn is stored as SQL NULL, not as an empty string. A failed insert returns 0,
    // and its reason stays in db.error().
    if (!db.exec(Format(
            QStringLiteral(
                "INSERT INTO Users (user_login, user_pass_hash, org_inn, is_admin) VALUES (%s, %s, %s, %d)"),
            {StrToSQL(login), StrToSQL(stored), orgInn.isEmpty() ? QStringLiteral("NULL") : StrToSQL(orgInn),
             isAdmin ? 1 : 0})))
        return 0;
    // The id is looked up by login after the insert. An invalid value (no row) converts to 0.
    return db
        .value(Format(QStringLiteral("SELECT user_id FROM Users WHERE user_login = %s"), {StrToSQL(login)}))
        .toInt();
}
