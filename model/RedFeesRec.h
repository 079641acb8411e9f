#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A case of fee reduction of a building.
struct TRedFeesRec {
    qint32 ARegNum = 0; // number of the application, unique within the organization
    QDateTime ARegDate;
    QString AActNum;
    QDateTime AActDate;
    qint32 ACntDays = 0; // days the service quality deviated
    QDateTime AElimDate;
    qint32 AAGrID = 1; // applicant group: 1 owner, 2 resource supplier
    QString AAGrName;
    qint32 AServID = 0;
    QString ACauseNote;
};

// A node of the service tree: a group (level 0) or a service (level 1).
struct TServiceRec {
    quint16 ALevel = 0;
    qint32 ASGrID = 0;
    qint32 AServID = 0; // 0 on groups
    QString AServName;
};
