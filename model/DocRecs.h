#pragma once

#include <QString>
#include <QtGlobal>

// A section or group of the document registers (Doc_groups).
struct TDocGroupRec {
    qint32 ADGrID = 0;
    QString ADGrName;
    // 0 a section; otherwise a group inside the last section (documents go only into level 1).
    quint16 ADGrLevel = 0;
    // 1 documents shown on building pages, 2 organization documents.
    quint16 ADGrType = 0;
};

// A document of an organization and year (Documents); its portal file is ADocGUID + "." + AFileExt.
struct TDocRec {
    QString ADocGUID;
    qint32 ADGrID = 0;
    qint32 ADGrType = 0;
    QString AFileName; // the local file's name without extension
    QString AFileExt;  // lower case, without the dot
    qint32 AFileSize = 0;
    qint32 ADownlCnt = 0;
    // Attached to the current building (a Build_docs row exists).
    bool ADocUsed = false;

    QString ServerName() const { return ADocGUID + u'.' + AFileExt; }
};
