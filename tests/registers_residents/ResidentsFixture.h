#pragma once

#include "DataMod.h"
#include "Format.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QStringList>

// What the residents' register tests share: a portal user of their own, signed in as the session,
// and reading rows back.

// A portal user of the organization; returns its id.
inline int AddPortalUser(TestDb& db, const QString& login, const QString& inn, const QString& f,
                         const QString& n, const QString& o) {
    if (!db.exec(
            Format(QStringLiteral("INSERT INTO Users (user_login, user_pass_hash, org_inn, userf, usern, "
                                  "usero) VALUES (%s, 'x', %s, %s, %s, %s)"),
                   {StrToSQL(login), StrToSQL(inn), StrToSQL(f), StrToSQL(n), StrToSQL(o)})))
        return 0;
    return db
        .value(Format(QStringLiteral("SELECT user_id FROM Users WHERE user_login = %s"), {StrToSQL(login)}))
        .toInt();
}

// Makes the user the signed-in one (as the sign-in fills the session records).
inline void SignInAs(int userId, const QString& login, const QString& f, const QString& n, const QString& o,
                     const QString& inn) {
    AppPrm.AUserID = userId;
    AppPrm.AUserF = f;
    AppPrm.AUserN = n;
    AppPrm.AUserO = o;
    AppPrm.AOrgINN = inn;
    ConPrm.AUserLog = login;
}

// The rows of a query as "a|b|c" texts.
inline QStringList Rows(const QString& sql) {
    return RowTexts(TDM::current()->query(sql));
}

inline QString Value(const QString& sql) {
    return FirstRowText(TDM::current()->query(sql));
}
