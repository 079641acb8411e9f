#pragma once

#include <QString>

// What the user typed into the sign-in dialog. One instance for the process (ConPrm); the dialog
// fills it each time the user confirms. The portal password lives only here, never on disk.
struct TConPrm {
    QString AUserLog;
    QString AUserPwd;
    bool APUsed = false;
    QString APHost;
    qint32 APPort = 0; // 0 when the dialog's port field was empty
    QString APLogin;   // empty: the proxy needs no authentication
    QString APPass;
    QString APType; // declared for completeness; nothing sets or reads it
};

// The session as the portal announced it in its sign-in reply, plus the program folder and the
// user's id in the portal database. One instance for the process (AppPrm).
struct TAppPrm {
    QString AIP;
    QString AAppVers;
    QString AAppUrl;
    QString AAppDir; // folder of the program's executable, with a trailing separator
    bool AIsAdmin = false;
    qint32 AUserID = 0;
    QString AUserF;
    QString AUserN;
    QString AUserO;
    QString ASQLHost;
    qint32 ASQLPort = 0;
    QString ASQLLogin;
    QString ASQLPass;
    QString AFTPHost;
    qint32 AFTPPort = 0;
    QString AFTPLog;
    QString AFTPPwd;
    QString AOrgINN;
};

extern TConPrm ConPrm;
extern TAppPrm AppPrm;
