#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// An announcement: shown to the residents of the whole served stock (AAllBuild) or only of the
// buildings listed for it.
struct TBullRec {
    qint32 ABullID = 0;
    QDateTime ABullCDate; // time of the last save
    QDateTime ABullEDate; // last day of display
    QString ABullNote;    // title
    QString ABullText;
    bool AAllBuild = true;
};
