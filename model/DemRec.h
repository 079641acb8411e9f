#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A row of the residents' requests: a request (level 1) or a reply to it (level 2). A reply row
// carries a copy of its request's record with the reply fields filled in.
struct TDemRec {
    quint16 ALevel = 0; // 1 request, 2 reply
    qint32 ADemID = 0;
    QDateTime ADemDate;
    qint32 ADGrID = 0;
    QString ADGrName;
    QString AHOUSEGUID;
    QString AAddress;
    QString AFlatNUM;
    qint64 AAccID = 0;
    QString ADemText;
    // Author: the applicant on a request row, the replying user on a reply row.
    qint32 AUserID = 0;
    QString AUserName;
    QString AUserLogin;
    QString AUserTel;
    quint16 ADemStatus = 0; // 0 not read, 1 read (answered), 2 closed by the applicant
    qint32 ADNoteID = 0;
    QDateTime ADNoteDate;
    QString ADNoteText;
    // Replies stored for the request when the list was loaded.
    qint32 AChildCount = 0;
};
