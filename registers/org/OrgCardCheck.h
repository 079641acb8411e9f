#pragma once

#include "DBActionMode.h"
#include "OrgRec.h"

#include <QString>
#include <optional>

// The checks an organization card must pass before it is written.

// The field a failed check points at.
enum class TOrgCardField { Type, FullName, Name, INN };

struct TOrgCardFault {
    TOrgCardField field;
    QString message;
};

// The first failing check, in this order: a type chosen, the full name, the short name, the INN
// given, and for a new organization the INN's check digits. Texts count as entered (not trimmed).
std::optional<TOrgCardFault> CheckOrgCard(const TOrgRec& org, TDBActionMode mode);
