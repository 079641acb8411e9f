#pragma once

#include <QDateTime>
#include <QString>

// An organization card: one row of Organizations, keyed by the INN (a text of 10 or 12 digits).
struct TOrgRec {
    QString AOrgINN;
    QString AOrgName;  // short name
    QString AOrgFName; // full name
    QString AOrgAbout; // free description
    QString AOrgAddr;  // registration address
    QString AOrgFAddr; // actual address
    int AOTypeID = -1; // organization type; negative: none chosen
    QString AOTypeName;
    QString AKPP;
    QString AOGRN;
    QString ARegOrg;    // registering authority
    QDateTime ARegDate; // registration date; null: none
    QString AFioDir;    // head's full name
    QString AJTLDir;    // head's job title
    QString ATel;
    QString AFAX;
    QString AHTTP;
    QString AEMail;
    bool AEMailHide = false;
    // Working hours Monday … Sunday as "08:00-17:00", and the lunch break.
    QString AWT1;
    QString AWT2;
    QString AWT3;
    QString AWT4;
    QString AWT5;
    QString AWT6;
    QString AWT7;
    QString AWTD;
    QString AOrgNote;
    // Up to three associations the organization is a member of.
    QString ASRO1Name;
    QString ASRO2Name;
    QString ASRO3Name;
    QString ASRO1Addr;
    QString ASRO2Addr;
    QString ASRO3Addr;
    QString ASRO1Http;
    QString ASRO2Http;
    QString ASRO3Http;

    friend bool operator==(const TOrgRec&, const TOrgRec&) = default;
};
