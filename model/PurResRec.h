#pragma once

#include "Currency.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A utility resource of the catalogue (heat, water, power…).
struct TComResRec {
    qint32 ACResID = 0;
    QString ACResName;
    QString ACResEd; // unit of measure
};

// A purchase of a resource from a supplier by the current organization.
struct TPurResRec {
    qint32 APResID = 0; // assigned by the database
    QString AOrgSPINN;  // supplier
    QString AOrgSPName;
    QString ADocNum; // contract number
    TComResRec ACRes;
    QDateTime ABDate; // validity
    QDateTime AEDate;
    QString AActRecv;     // legal act that set the tariff
    Currency APResPrice;  // tariff, roubles per unit
    Currency APResVolume; // purchased volume
};
