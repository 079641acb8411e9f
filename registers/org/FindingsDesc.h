#pragma once

#include "BadWorkRec.h"
#include "EditorDesc.h"
#include "ListDesc.h"

// "Факты выявления ненадлежащего качества работ": the organization's findings of the reporting year,
// each with the buildings concerned below it (rows that show the finding), created and edited in
// the editor "Факт выявления ненадлежащего качества услуг и работ ".
namespace FindingsDesc {

const TListDesc<TBadWorkRec>& List();
const TRegisterDesc<TBadWorkRec>& Desc();
const TEditorDesc<TBadWorkRec>& Editor();

// The text of a row's cell as the list shows it.
QString CellText(const TBadWorkRec& r, int column);
// A building row: a copy of the finding's record with the building.
TBadWorkRec BuildingRow(const TBadWorkRec& finding, const TBuildRec& build);

// The building linked to the finding, and unlinked.
QString LinkSQL(qint32 bworkId, const QString& guid);
QString UnlinkSQL(qint32 bworkId, const QString& guid);
// The finding's file fields set.
QString FileSQL(qint32 bworkId, const QString& guid, const QString& name, const QString& ext, qint32 size);
// The finding of the organization lets go of its file, in one statement that finds it still
// pointing at that file; and takes the file back while it points at none.
QString ReleaseFileSQL(const TBadWorkRec& finding, const QString& orgINN);
QString TakeBackFileSQL(const TBadWorkRec& finding);

} // namespace FindingsDesc
