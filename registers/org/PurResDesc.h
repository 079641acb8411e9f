#pragma once

#include "EditorDesc.h"
#include "ListDesc.h"
#include "PurResRec.h"

// "Закупаемые коммунальные ресурсы": the resources the organization buys, and per resource its
// purchases valid in the reporting year (a purchase across a year boundary is listed in both
// years), each created and edited in the editor named after the resource.
namespace PurResDesc {

const TListDesc<TPurResRec, TComResRec>& List();
const TRegisterDesc<TPurResRec>& Desc();
const TRegisterDesc<TComResRec>& Resources();
const TEditorDesc<TPurResRec>& Editor();

// The text of a purchase's cell as the list shows it.
QString CellText(const TPurResRec& r, int column);

} // namespace PurResDesc
