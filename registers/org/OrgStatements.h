#pragma once

#include "OrgRec.h"

#include <QString>

// The statements that write an organization card to Organizations. Texts are written as entered
// (an empty text as an empty string), a null registration date as NULL; the INN is always a quoted
// text literal, so that leading zeros survive. AEMailHide and AOrgNote are not written.

// INSERT of a new organization: 34 columns, the INN second.
QString OrgInsertSQL(const TOrgRec& org);
// UPDATE of the organization with org.AOrgINN: the same columns without org_inn (33).
QString OrgUpdateSQL(const TOrgRec& org);
