#include "BuildRow.h"

#include <QSqlQuery>
#include <QVariant>

TBuildRec ReadBuildRow(const QSqlQuery& q, int first, qint16 level) {
    TBuildRec b;
    b.ALevel = level;
    b.AAOGUID = q.value(first).toString();
    b.AHOUSEGUID = q.value(first + 1).toString();
    b.AAddrTown = q.value(first + 2).toString();
    b.AAddrStrNm = q.value(first + 3).toString();
    b.AAddrStrSt = q.value(first + 4).toString();
    b.AAddrBuild = q.value(first + 5).toString();
    b.AAddrOrd = q.value(first + 6).toInt();
    return b;
}
