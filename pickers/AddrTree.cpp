/*
 * Builds and runs the SQL that fills the address tree and the building list of an address object.
 * It also turns address rows into node texts, image indexes and labels. Every query uses the
 * connection of TDM::current(); when there is none, EDomarixError is raised before any SQL runs. A
 * child's texts are built from its parent's, so LoadAddrObjects fills them while it reads. Regions
 * are read without a parent, so their texts are not set.
 */
#include "AddrTree.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "SQLUtils.h"
#include "ServedBuilds.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

TDM& Connection() {
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    return *dm;
}

} // namespace

// The statement lines are joined with CRLF, and the GUID is quoted through StrToSQL. Children sort
// deepest level first, then by name; regions sort by region code.
QString AddrObjectsSQL(const QString* parentGuid) {
    QStringList lines{QStringLiteral("SELECT"),
                      QStringLiteral("AOGUID,"),
                      QStringLiteral("AOLEVEL,"),
                      QStringLiteral("FORMALNAME,"),
                      QStringLiteral("OFFNAME,"),
                      QStringLiteral("SHORTNAME,"),
                      QStringLiteral("PARENTGUID,"),
                      QStringLiteral("REGIONCODE,"),
                      QStringLiteral("child_count,"),
                      QStringLiteral("build_count,"),
                      QStringLiteral("build_count_actual"),
                      QStringLiteral("FROM AddrObj"),
                      QStringLiteral("WHERE ((child_count > 0) OR (build_count_actual > 0))")};
    if (parentGuid) {
        lines << QStringLiteral("AND PARENTGUID = ") + StrToSQL(*parentGuid)
              << QStringLiteral("ORDER BY AOLEVEL DESC, FORMALNAME");
    } else {
        lines << QStringLiteral("AND AOLEVEL = 1") << QStringLiteral("ORDER BY REGIONCODE");
    }
    return lines.join(QStringLiteral("\r\n"));
}

void SetAddrObjNames(TAddrObjRec& child, const TAddrObjRec& parent) {
    child.AAddrTown = parent.AAddrTown;
    // Only objects that have children extend AAddrTown. Example: a parent with "A" and a child
    // with children, short name "s" and formal name "F" gives "A, s.F" at level 4, and "A, F s" at
    // level 3.
    if (child.AChildCount > 0) {
        if (!child.AAddrTown.isEmpty())
            child.AAddrTown += QStringLiteral(", ");
        if (child.AAOLEVEL == 3)
            child.AAddrTown += child.AFORMALNAME + u' ' + child.ASHORTNAME;
        else
            child.AAddrTown += child.ASHORTNAME + u'.' + child.AFORMALNAME;
    }
    const QString own = child.ASHORTNAME + QStringLiteral(". ") + child.AOFFNAME;
    // Example: a region's AFullName is not set, so its child's is just "s. O" (short name,
    // official name), and a grandchild's is "s. O, t. P".
    child.AFullName = parent.AFullName.isEmpty() ? own : parent.AFullName + QStringLiteral(", ") + own;
}

std::vector<TAddrObjRec> LoadAddrObjects(const TAddrObjRec* parent) {
    QSqlQuery q = Connection().query(AddrObjectsSQL(parent ? &parent->AAOGUID : nullptr));
    std::vector<TAddrObjRec> rows;
    // size() is −1 when the driver cannot report the row count, so the vector is reserved only for
    // a positive count.
    if (q.size() > 0)
        rows.reserve(static_cast<size_t>(q.size()));
    // Columns in the order of the query.
    enum { cGuid, cLevel, cFormal, cOff, cShort, cParent, cRegion, cChildren, cBuilds, cActual };
    while (q.next()) {
        TAddrObjRec& o = rows.emplace_back();
        o.AAOGUID = q.value(cGuid).toString();
        o.AAOLEVEL = static_cast<quint16>(q.value(cLevel).toUInt());
        o.AFORMALNAME = q.value(cFormal).toString();
        o.AOFFNAME = q.value(cOff).toString();
        o.ASHORTNAME = q.value(cShort).toString();
        o.AREGIONCODE = q.value(cRegion).toString();
        o.APARENTGUID = q.value(cParent).toString();
        o.AChildCount = q.value(cChildren).toInt();
        o.ABuildCntAll = q.value(cBuilds).toInt();
        o.ABuildCntAct = q.value(cActual).toInt();
        if (parent)
            SetAddrObjNames(o, *parent);
    }
    return rows;
}

QString AddrNodeText(const TAddrObjRec& obj) {
    if (obj.AAOLEVEL == 1)
        return obj.AREGIONCODE + QStringLiteral(". ") + obj.AFORMALNAME + u' ' + obj.ASHORTNAME;
    return obj.AFORMALNAME + u' ' + obj.ASHORTNAME + u'.';
}

// For −1 AddrImage gives a null icon, so these nodes show no image.
int AddrNodeImage(quint16 level) {
    switch (level) {
    case 1:
        return 0;
    case 4:
    case 6:
        return 2;
    case 7:
    case 90:
    case 91:
        return -1;
    default:
        return 1;
    }
}

QString AddrBuildsSQL(const QString& aoguid) {
    return QStringList{QStringLiteral("SELECT"),
                       QStringLiteral("HOUSEGUID,"),
                       QStringLiteral("addr_town,"),
                       QStringLiteral("addr_street,"),
                       QStringLiteral("addr_street_st,"),
                       QStringLiteral("addr_build,"),
                       QStringLiteral("addr_ord"),
                       QStringLiteral("FROM Buildings"),
                       QStringLiteral("WHERE AOGUID = ") + StrToSQL(aoguid),
                       QStringLiteral("AND actual = true"),
                       QStringLiteral("ORDER BY addr_street, addr_ord, addr_build")}
        .join(QStringLiteral("\r\n"));
}

std::vector<TBuildRec> LoadAddrBuilds(const TAddrObjRec& obj) {
    QSqlQuery q = Connection().query(AddrBuildsSQL(obj.AAOGUID));
    // The query selects no AOGUID, so each row gets the object's GUID here.
    std::vector<TBuildRec> rows = ReadBuilds(q, 0);
    for (TBuildRec& b : rows)
        b.AAOGUID = obj.AAOGUID;
    return rows;
}

QString AddrBuildsLabel(const TAddrObjRec& obj, int count) {
    if (count <= 0)
        return obj.AFullName;
    return obj.AFullName + Format(QStringLiteral(" (домов: %d)"), {count});
}
