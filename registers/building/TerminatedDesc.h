#pragma once

#include "DelBuildRec.h"
#include "RegisterDesc.h"

// "Перечень домов, в отношении которых договора были расторгнуты": the buildings of the reporting
// year whose management contracts the organization terminated, each with the reason.
namespace TerminatedDesc {

constexpr int ColNote = 1;

const TRegisterDesc<TDelBuildRec>& Desc();

// The building added to the list of the scope's year, and removed from it.
QString AddSQL(const TRowsScope& scope, const QString& guid);
QString RemoveSQL(const TRowsScope& scope, const QString& guid);

} // namespace TerminatedDesc
