#pragma once

#include <QString>
#include <QtGlobal>

// An object of the FIAS address tree (region, district, city, settlement, street): one row of
// AddrObj, plus the two address texts built while the tree is loaded.
struct TAddrObjRec {
    QString AAOGUID;      // FIAS GUID of the object
    quint16 AAOLEVEL = 0; // 1 region, 3 district, 4 city, 6 settlement, 7 street, 90/91 territory, …
    QString AFORMALNAME;
    QString AOFFNAME;
    QString ASHORTNAME; // type abbreviation
    QString AREGIONCODE;
    QString APARENTGUID;
    QString AAddrTown;    // settlement part of the address of a building on this object
    QString AFullName;    // full name from the top of the tree
    int AChildCount = 0;  // child address objects
    int ABuildCntAll = 0; // buildings
    int ABuildCntAct = 0; // current buildings

    bool isEmpty() const { return AAOGUID.isEmpty(); }
};
