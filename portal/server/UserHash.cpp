/*
 * Computes MD5 of login then password in Windows-1251, as upper-case hex.
 */
#include "UserHash.h"

#include "Windows1251.h"

#include <QCryptographicHash>

QString userHash(const QString& login, const QString& password) {
    const QByteArray digest =
        QCryptographicHash::hash(toWindows1251(login + password), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex().toUpper());
}
