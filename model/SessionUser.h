#pragma once

#include <QString>
#include <QtGlobal>

// The user a window acts for: his id in the portal database, the login he signed in with, his name
// as the portal keeps it (surname, first name, patronymic) and the INN of his own organization.
struct TSessionUser {
    qint32 AUserID = 0;
    QString AUserLogin;
    QString AUserF;
    QString AUserN;
    QString AUserO;
    QString AOrgINN;
};

// The user the sign-in names (ConPrm and AppPrm as it left them).
TSessionUser SignedInUser();
