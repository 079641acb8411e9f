/*
 * Builds a building's one-line address and leaves out the street part when the street name is
 * empty.
 */
#include "BuildRec.h"

QString BuildAddrText(const TBuildRec& build) {
    if (build.AAddrStrNm.isEmpty())
        return build.AAddrTown + QStringLiteral(", ") + build.AAddrBuild;
    return build.AAddrTown + QStringLiteral(", ") + build.AAddrStrSt + u' ' + build.AAddrStrNm +
           QStringLiteral(", ") + build.AAddrBuild;
}
