#pragma once

#include "AddrObjRec.h"
#include "BuildRec.h"

#include <QString>
#include <vector>

// The FIAS address tree (table AddrObj) and the buildings of an address object. Only objects with
// child objects or current buildings are listed; children are loaded one level at a time.

// The query of the regions (parentGuid null) or of the children of an object.
QString AddrObjectsSQL(const QString* parentGuid);

// Sets the two texts a child takes from its parent:
//   AAddrTown — the parent's; an object that has children adds itself after ", " (a district as
//               "name type", anything else as "type.name");
//   AFullName — the parent's full name, ", ", "type. official name" (without the leading ", " when
//               the parent's is empty).
void SetAddrObjNames(TAddrObjRec& child, const TAddrObjRec& parent);

// Runs the query of the regions (parent null) or of the children of `parent` (their texts set from
// it). Raises EDatabaseError when the query fails.
std::vector<TAddrObjRec> LoadAddrObjects(const TAddrObjRec* parent);

// Node text: "region code. name type" for a region, "name type." for anything else.
QString AddrNodeText(const TAddrObjRec& obj);
// Index in the address images: 0 region, 2 city or settlement, none (−1) for streets (7, 90, 91),
// 1 for every other level.
int AddrNodeImage(quint16 level);

// The current buildings of an address object, ordered by street, house order and house number.
QString AddrBuildsSQL(const QString& aoguid);
// Runs it; every building gets level 0 and the object's GUID. Raises EDatabaseError.
std::vector<TBuildRec> LoadAddrBuilds(const TAddrObjRec& obj);
// The bottom line under the building list: the full name and, with buildings, " (домов: N)".
QString AddrBuildsLabel(const TAddrObjRec& obj, int count);
