// The portal's users as the sign-in script needs them (table Users).
#pragma once

#include "DbConnection.h"

struct PortalUser {
    int id = 0;
    QString login;
    QString passHash;
    QString orgInn;
    bool isAdmin = false;
    bool isBlocked = false;
    QString userF, userN, userO; // family name, name, patronymic
};

class UserDirectory {
public:
    enum class Lookup { Found, NotFound, Failed };

    explicit UserDirectory(const PortalConfig& config) : m_db(config) {}

    // Looks the login up; on Failed, error() tells why.
    Lookup find(const QString& login, PortalUser* user);
    // Records an accepted sign-in: stores the user's digest (Users.user_hash) and the time of the
    // sign-in; false on a database error.
    bool recordSignIn(int userId, const QString& hash);

    QString error() const { return m_error; }

private:
    DbConnection m_db;
    QString m_error;
};
