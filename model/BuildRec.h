#pragma once

#include <QString>
#include <QtGlobal>

// A building of the address tree: the FIAS house GUID is its key.
struct TBuildRec {
    qint16 ALevel = 0;  // level in the address tree
    QString AHOUSEGUID; // FIAS house GUID
    QString AAOGUID;    // FIAS GUID of its street or settlement
    QString AAddrTown;  // settlement
    QString AAddrStrNm; // street name
    QString AAddrStrSt; // street type
    QString AAddrBuild; // house number as written
    int AAddrOrd = 0;   // order of the house number

    bool isEmpty() const { return AHOUSEGUID.isEmpty(); }
};

// One-line address of a building: "town, street type street name, house", or "town, house" for a
// building without a street.
QString BuildAddrText(const TBuildRec& build);
