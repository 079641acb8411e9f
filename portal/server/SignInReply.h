// The texts the sign-in script answers with.
//
// An accepted sign-in gets 18 lines name=value, read by position by the client:
//   0 ip        the client's address as the portal sees it
//   1 auth      "ok"
//   2 user_id   the user's id in Users
//   3 version   the program version the portal announces
//   4 app_url   where the setup of that version is downloaded from
//   5 is_admin  "1" for an administrator, else "0"
//   6 user_f, 7 user_n, 8 user_o   the user's family name, name, patronymic (empty when not known)
//   9 sql_host, 10 sql_port, 11 sql_user, 12 sql_pass   the database the client connects to
//   13 ftp_host, 14 ftp_port, 15 ftp_user, 16 ftp_pass  the portal's file transfer account
//   17 org_inn  the INN of the user's organization
// A refused sign-in gets 3 lines, the third one being the message for the user. A request the script
// cannot work with gets one line beginning with "error:".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct SignInFacts {
    QString ip;
    int userId = 0;
    QString version;
    QString appUrl;
    bool isAdmin = false;
    QString userF, userN, userO;
    QString sqlHost;
    int sqlPort = 0;
    QString sqlUser, sqlPass;
    QString ftpHost;
    int ftpPort = 0;
    QString ftpUser, ftpPass;
    QString orgInn;
};

namespace signinreply {

// The names of the 18 lines of an accepted sign-in, in order.
QStringList lineNames();

QByteArray accepted(const SignInFacts& facts);
// A refused sign-in whose third line is the message.
QByteArray refused(const QString& message);
QByteArray error(const QString& text);

// The message lines of refused sign-ins.
inline constexpr char16_t RefusedMessage[] = u"Неверное имя пользователя или пароль.";
inline constexpr char16_t BlockedMessage[] =
    u"Учётная запись заблокирована. Обратитесь к администратору портала.";

} // namespace signinreply
