/*
 * Handles one sign-in POST. It checks the method, the media type and the scheme version, decodes
 * the UTF-8 login and the hex salt, nonce and sealed password, and opens the password with the
 * configured crypt key. In test mode a prepared reply file for the login ends the exchange there.
 * Otherwise it looks the user up, verifies the password against the stored hash, refuses blocked
 * accounts, records the sign-in with the user digest and returns the session facts. Every answer
 * has status 200; outcomes differ only in the body.
 */
#include "SignInScript.h"

#include "AuthCrypto.h"
#include "PasswordHash.h"
#include "ServerLog.h"
#include "SignInReply.h"
#include "UrlEncodedForm.h"
#include "UserDirectory.h"
#include "UserHash.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cctype>

namespace {

// Counted in UTF-16 units of the decoded login, not in bytes.
constexpr int MaxLoginLength = 255;

HttpResponse reply(const QByteArray& body) {
    return HttpResponse::text(200, body);
}

HttpResponse errorReply(const QString& text) {
    return reply(signinreply::error(text));
}

// A login as it may appear in the log: printable, short, quoted.
QString loggable(const QString& login) {
    QString out;
    // Only the first 64 characters are kept, and non-printable ones show as "?".
    for (const QChar c : login.left(64))
        out += c.isPrint() ? c : u'?';
    return u'"' + out + u'"';
}

QString clientAddress(const QHostAddress& peer) {
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : peer.toString();
}

std::optional<QByteArray> hexField(const UrlEncodedForm& form, const char* name, int size) {
    const QByteArray hex = form.value(name);
    // An odd length or any non-hex character rejects the field, because fromHex would skip bad
    // characters without telling.
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    QByteArray raw = QByteArray::fromHex(hex);
    // size 0 accepts any length; the caller uses that for the sealed password and checks it
    // against TagSize itself.
    if (size > 0 && raw.size() != size)
        return std::nullopt;
    return raw;
}

} // namespace

QByteArray SignInScript::preparedReply(const QString& login) const {
    // The first character is a letter, digit or underscore, and up to 63 more may also be dots or
    // dashes. That allows no slash and no leading dot, so the file stays inside replyDir.
    static const QRegularExpression safeName(QStringLiteral("\\A[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}\\z"));
    if (m_config.replyDir.isEmpty() || !safeName.match(login).hasMatch())
        return {};
    QFile file(QDir(m_config.replyDir).filePath(login + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

HttpResponse SignInScript::handle(const HttpRequest& request) {
    if (request.method != "POST")
        return errorReply(QStringLiteral("вход выполняется только запросом POST"));
    if (request.mediaType() != "application/x-www-form-urlencoded")
        return errorReply(QStringLiteral("неверный формат запроса входа"));

    const UrlEncodedForm form(request.body);
    if (form.value(authcrypto::FieldVersion) != authcrypto::SchemeVersion)
        return errorReply(QStringLiteral("неподдерживаемая версия протокола входа"));

    const QByteArray loginBytes = form.value(authcrypto::FieldLogin);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoding does not stop at invalid bytes; the error flag is checked after the emptiness test,
    // so a missing login gets its own message.
    const QString login = utf8.decode(loginBytes);
    if (login.isEmpty())
        return errorReply(QStringLiteral("не указано имя пользователя"));
    if (utf8.hasError() || login.size() > MaxLoginLength)
        return errorReply(QStringLiteral("недопустимое имя пользователя"));

    const auto salt = hexField(form, authcrypto::FieldSalt, authcrypto::SaltSize);
    const auto nonce = hexField(form, authcrypto::FieldNonce, authcrypto::NonceSize);
    const auto sealed = hexField(form, authcrypto::FieldPassword, 0);
    if (!salt || !nonce || !sealed || sealed->size() < authcrypto::TagSize)
        return errorReply(QStringLiteral("неверный формат запроса входа"));

    // The raw login bytes, not the decoded text, are the authenticated data, as the client sealed
    // them.
    const auto password =
        authcrypto::openPassword(m_config.cryptKey.toUtf8(), loginBytes, {*salt, *nonce, *sealed});
    if (!password) {
        logLine(QStringLiteral("sign-in of %1: the password cannot be opened (crypt keys differ?)")
                    .arg(loggable(login)));
        return errorReply(QStringLiteral("не удалось расшифровать пароль: ключ шифрования не совпадает"));
    }

    // This runs only after the password opens, so a prepared reply still needs the right crypt
    // key, but the database is never asked. An empty file counts as no prepared reply.
    const QByteArray prepared = preparedReply(login);
    if (!prepared.isEmpty()) {
        logLine(QStringLiteral("sign-in of %1: prepared reply").arg(loggable(login)));
        return reply(prepared);
    }

    UserDirectory users(m_config);
    PortalUser user;
    switch (users.find(login, &user)) {
    case UserDirectory::Lookup::Failed:
        logLine(QStringLiteral("sign-in of %1: database error: %2").arg(loggable(login), users.error()));
        return errorReply(QStringLiteral("база данных портала недоступна"));
    // An unknown user and a wrong password get the same reply; only the log tells them apart.
    case UserDirectory::Lookup::NotFound:
        logLine(QStringLiteral("sign-in of %1 refused: no such user").arg(loggable(login)));
        return reply(signinreply::refused(QString::fromUtf16(signinreply::RefusedMessage)));
    case UserDirectory::Lookup::Found:
        break;
    }
    if (!verifyPasswordHash(*password, user.passHash)) {
        logLine(QStringLiteral("sign-in of %1 refused: wrong password").arg(loggable(login)));
        return reply(signinreply::refused(QString::fromUtf16(signinreply::RefusedMessage)));
    }

    // Checked only after the password matches, so the blocked message goes only to someone who
    // knows the password.
    if (user.isBlocked) {
        logLine(QStringLiteral("sign-in of %1 refused: the account is blocked").arg(loggable(login)));
        return reply(signinreply::refused(QString::fromUtf16(signinreply::BlockedMessage)));
    }

    // The digest uses the decoded login and the opened password taken as UTF-8 text.
    if (!users.recordSignIn(user.id, userHash(login, QString::fromUtf8(*password)))) {
        logLine(QStringLiteral("sign-in of %1: database error: %2").arg(loggable(login), users.error()));
        return errorReply(QStringLiteral("база данных портала недоступна"));
    }

    SignInFacts facts;
    facts.ip = clientAddress(request.peer);
    facts.userId = user.id;
    facts.version = m_config.appVersion;
    facts.appUrl = m_config.appUrl;
    facts.isAdmin = user.isAdmin;
    facts.userF = user.userF;
    facts.userN = user.userN;
    facts.userO = user.userO;
    // The client gets the separate replyDbHost and replyDbPort settings, not the dbHost the server
    // itself reports using.
    facts.sqlHost = m_config.replyDbHost;
    facts.sqlPort = m_config.replyDbPort;
    facts.sqlUser = m_config.dbUser;
    facts.sqlPass = m_config.dbPass;
    facts.ftpHost = m_config.ftpHost;
    facts.ftpPort = m_config.ftpPort;
    facts.ftpUser = m_config.ftpUser;
    facts.ftpPass = m_config.ftpPass;
    facts.orgInn = user.orgInn;
    logLine(QStringLiteral("sign-in of %1 accepted (user id %2)").arg(loggable(login)).arg(user.id));
    return reply(signinreply::accepted(facts));
}
