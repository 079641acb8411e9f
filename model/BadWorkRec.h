#pragma once

#include "BuildRec.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A row of the poor-quality work findings: a finding (level 0) or one of its buildings (level 1, a
// copy of the finding's record with the building filled).
struct TBadWorkRec {
    quint16 ALevel = 0;
    qint32 ABWorkID = 0; // assigned by the database
    QString AOrgINN;
    QString ADocName; // kind of document: act, ruling, order
    QString ADocNum;
    QDateTime ADocDate; // its year files the finding under a reporting year
    QString ADocGUID;   // the attached file on the portal; empty without a file
    QString ADocNote;   // description of the finding
    QString AFileName;  // without extension
    QString AFileExt;   // lower case, without the point
    qint32 AFileSize = 0;
    bool AAdmCase = false; // an administrative case was opened
    bool AElim = false;    // the remarks were eliminated
    TBuildRec ABuild;
};
