#pragma once

#include "OrgRec.h"

#include <QString>
#include <vector>

class QSqlRecord;

// Finding organizations by a fragment of the short name, the full name or the INN.

// True when the text, blanks around it removed, is long enough to search for (two characters).
bool OrgSearchAllowed(const QString& text);

// The text as a quoted LIKE pattern that matches every value containing it literally: quotes are
// doubled and the pattern characters % and _ (and the escape character !) are escaped with "!",
// so the pattern is to be followed by ESCAPE '!'.
QString LikeContainsSQL(const QString& text);

// The search statement for the text exactly as typed (blanks kept), ordered by short name.
// Organizations without a row in Org_types are not listed.
QString OrgSearchSQL(const QString& text);

// A card filled by column name from a row of the search statement (NULL texts become empty texts,
// a NULL date a null date).
TOrgRec OrgRecFromRecord(const QSqlRecord& record);

// The organization card as the main window reads it: its columns (named as OrgRecFromRecord reads
// them, the INN aside) and the tables they come from (Organizations OG joined with Org_types OT).
QString OrgCardColumnsSQL();
QString OrgCardTablesSQL();

// True when the text can be an organization's INN: 1 to 12 digits.
bool IsOrgInnText(const QString& inn);

// Runs the search on the program's connection. Raises EDatabaseError when the query fails.
std::vector<TOrgRec> FindOrgs(const QString& text);
