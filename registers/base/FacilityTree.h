#pragma once

#include <QSqlQuery>
#include <QString>

class TreeNode;

// A facility row of the catalogue statements (facility_id, facility_code, facility_name,
// facility_type, wgroup) as a record of a facility register, at level 1.
template <class R> R FacilityRecord(const QSqlQuery& q) {
    R r;
    r.ALevel = 1;
    r.AFacID = q.value(QStringLiteral("facility_id")).toInt();
    r.AFacCode = q.value(QStringLiteral("facility_code")).toString();
    r.AFacName = q.value(QStringLiteral("facility_name")).toString();
    r.AFacType = static_cast<quint16>(q.value(QStringLiteral("facility_type")).toUInt());
    r.AWGroup = q.value(QStringLiteral("wgroup")).toString();
    return r;
}

// The facility catalogue comes as rows in id order, each with its depth (facility_level - 1); a
// row's place in the tree follows from its depth against the previous row's:
//  - depth 0: a top-level row;
//  - the same depth as the previous row: its sibling;
//  - 1 to 5 levels shallower: a child of the previous row's ancestor that many levels + 1 up;
//  - anything else (deeper, or more than 5 levels shallower): a child of the previous row.
// A missing ancestor means the top level. Returns the parent for the new row (nullptr: top level).
TreeNode* CatalogueParent(TreeNode* previous, int previousDepth, int depth);
