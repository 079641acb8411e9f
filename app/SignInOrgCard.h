#pragma once

#include "OrgRec.h"

#include <QString>
#include <optional>

// The signed-in user's organization card, read by the session together with the user's id as the
// connection opens, kept until the main window takes it. Read once: a later load reads the database.

void KeepSignInOrgCard(const TOrgRec& card);
// The kept card when it is the organization with this INN; the card is dropped either way.
std::optional<TOrgRec> TakeSignInOrgCard(const QString& inn);
void DropSignInOrgCard();
