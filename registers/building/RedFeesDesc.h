#pragma once

#include "EditorDesc.h"
#include "ListDesc.h"
#include "RedFeesRec.h"

class TDM;

// "Случаи снижения платы": the cases of fee reduction of a building and reporting year, listed per
// service of the service tree (the groups of services hold no cases), each created and edited in
// the editor "Случай снижения платы".
namespace RedFeesDesc {

const TListDesc<TRedFeesRec, TServiceRec>& List();
const TRegisterDesc<TRedFeesRec>& Desc();
const TRegisterDesc<TServiceRec>& Services();

// The editor of a case. A new case keeps the application number it was offered only while nobody
// else took it: the number is then computed by the database in the INSERT itself (the highest of
// the organization plus one), and the user is told when it came out different. A number the user
// typed is written only when no other case of the organization has it.
const TEditorDesc<TRedFeesRec>& Editor();

// The next application number of the organization: its highest over every building and year plus
// one (1 for its first case).
int NextRegNum(TDM& connection, const QString& orgINN);
// The same on the program's connection.
int NextRegNum(const QString& orgINN);

} // namespace RedFeesDesc
